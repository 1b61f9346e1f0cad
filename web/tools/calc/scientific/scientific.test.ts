// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { evaluateExpression, SCIENTIFIC_ERROR, SCIENTIFIC_SAMPLE } from './scientific';

const result = (expression: string) => {
    const outcome = evaluateExpression(expression);
    return outcome.ok ? outcome.text : outcome.error;
};

describe('evaluateExpression', () => {
    it.each([
        [SCIENTIFIC_SAMPLE, '2.0000000000000004'],
        ['2^3^2', '512'],
        ['-2^2', '4'],
        ['2^-1', '0.5'],
        ['--3', '3'],
        ['1 + 2 * 3', '7'],
        ['(1 + 2) * 3', '9'],
        ['8 / 4 / 2', '1'],
        ['10 - 4 - 3', '3'],
        ['2*-3', '-6'],
        ['π', String(Math.PI)],
        ['pi*2', String(Math.PI * 2)],
        ['e', String(Math.E)],
        ['cos(pi)', '-1'],
        ['tan(0)', '0'],
        ['log(1000)', '3'],
        ['ln(e)', '1'],
        ['abs(-2.5)', '2.5'],
        ['sqrt(sqrt(16))', '2'],
        ['.5 + 1.', '1.5'],
        ['0.1 + 0.2', '0.30000000000000004'],
        [' 1\t+\n1 ', '2'],
    ])('%s gives %s', (expression, text) => {
        expect(result(expression)).toBe(text);
    });

    it.each([
        'sqrt(-1)',
        '1/0',
        '0/0',
        '1.2.3',
        '.',
        '2pi',
        '2(3)',
        'sin 0',
        'sin',
        'foo(1)',
        'SIN(0)',
        '(1+2',
        '1+2)',
        '1,2',
        'max(1,2)',
        '',
        '   ',
        '1+',
        '3 % 2',
        '１+1',
        '10^400',
        'toString(1)',
        '('.repeat(100_000) + '1' + ')'.repeat(100_000),
    ])('%j is an error', (expression) => {
        expect(result(expression)).toBe(SCIENTIFIC_ERROR);
    });
});
