// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
    CALC_ERROR,
    formatCalcResult,
    initialCalcState,
    keyFromKeyboard,
    pressKey,
    type CalcKey,
    type CalcState,
} from './calculator';

/** Presses keys written as one text; blanks separate nothing and are skipped. */
const press = (keys: string, from: CalcState = initialCalcState): CalcState =>
    [...keys.replace(/ /g, '')].reduce((state, key) => pressKey(state, key as CalcKey), from);

describe('calculator keys', () => {
    it.each([
        ['2+3×4=', '20'],
        ['1÷0=', CALC_ERROR],
        ['0.1+0.2=', '0.3'],
        ['7−9=', '-2'],
        ['2+3=×4=', '20'],
        ['5+=', '10'],
        ['5+3−', '8'],
        ['6÷3×', '2'],
        ['1÷3=', '0.3333333333'],
        ['2÷3=', '0.6666666667'],
        ['99999999×9999999=', '9.999998900e+14'],
        ['12345678901234×10=', '1.234567890e+14'],
        ['.5+.5=', '1'],
        ['0.0.1', '0.01'],
        ['007', '7'],
        ['12⌫⌫⌫', '0'],
        ['1+2C', '0'],
        ['=', '0'],
    ])('%s shows %s', (keys, display) => {
        expect(press(keys).display).toBe(display);
    });

    it('starts a new number after = and after an operator', () => {
        expect(press('2+3=7').display).toBe('7');
        expect(press('2+3=.5').display).toBe('0.5');
        expect(press('2+3').display).toBe('3');
    });

    it('ignores ⌫ right after an operator or a result', () => {
        expect(press('12+⌫').display).toBe('12');
        expect(press('12+⌫3=').display).toBe('15');
        expect(press('12+3=⌫').display).toBe('15');
    });

    it('turns a lone minus into 0 on ⌫', () => {
        const negative = press('3−5=');
        expect(negative.display).toBe('-2');
        expect(pressKey({ ...negative, fresh: false }, '⌫').display).toBe('0');
    });

    it('leaves the error with the next digit, and restarts from 0 with an operator', () => {
        expect(press('1÷0=5').display).toBe('5');
        expect(press('1÷0=.').display).toBe('0.');
        const afterError = press('1÷0=+');
        expect(afterError).toEqual({ display: '0', pending: null, operator: '+', fresh: true });
        expect(press('4=', afterError).display).toBe('4');
    });

    it('shows the error in a chain and drops the pending value', () => {
        const state = press('8÷0+');
        expect(state.display).toBe(CALC_ERROR);
        expect(state.pending).toBeNull();
        expect(state.operator).toBe('+');
    });

    it('takes at most 14 characters, a minus sign not counted', () => {
        expect(press('1234567890123456').display).toBe('12345678901234');
        expect(press('1234567890.1234').display).toBe('1234567890.123');
        const negative = press('0−1234567890123=');
        expect(negative.display).toBe('-1234567890123');
        expect(press('4', { ...negative, fresh: false }).display).toBe('-12345678901234');
        expect(press('5', { ...negative, display: '-12345678901234', fresh: false }).display).toBe(
            '-12345678901234',
        );
    });
});

describe('formatCalcResult', () => {
    it.each([
        [0.30000000000000004, '0.3'],
        [-0, '0'],
        [1e-11, '0'],
        [123456789.12345, '123456789.1'],
        [1e21, '1e+21'],
        [Infinity, CALC_ERROR],
        [NaN, CALC_ERROR],
    ])('%s → %s', (value, text) => {
        expect(formatCalcResult(value)).toBe(text);
    });
});

describe('keyFromKeyboard', () => {
    it.each([
        ['7', '7'],
        ['.', '.'],
        ['+', '+'],
        ['-', '−'],
        ['*', '×'],
        ['x', '×'],
        ['X', '×'],
        ['/', '÷'],
        ['Enter', '='],
        ['=', '='],
        ['Backspace', '⌫'],
        ['Escape', 'C'],
        ['a', null],
        ['F5', null],
        ['toString', null],
    ])('%s → %s', (key, calcKey) => {
        expect(keyFromKeyboard(key)).toBe(calcKey);
    });
});
