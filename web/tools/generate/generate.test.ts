import { describe, expect, it } from 'vitest';
import { mulberry32, pickRandom, readSeed, shuffleItems, splitItems } from './lists';
import { DEFAULT_KINDS, generatePassword, passwordStrength, STRENGTH_LABELS } from './password';
import { generateRandomNumbers, RANDOM_NUMBER_DEFAULTS } from './randomNumber';
import { secureFraction, secureInt, secureShuffle, type Uint32Source } from './secureRandom';

/** Gives the listed values in order, then fails the test if asked for more. */
function scripted(values: number[]): Uint32Source & { used(): number } {
    let i = 0;
    const source = () => {
        if (i >= values.length) throw new Error('scripted source ran dry');
        return values[i++]!;
    };
    return Object.assign(source, { used: () => i });
}

/** A deterministic stand-in for the secure source. */
function seeded(seed = 1): Uint32Source {
    const next = mulberry32(seed);
    return () => Math.floor(next() * 2 ** 32);
}

describe('secure integer', () => {
    it.each([
        // [min, max, drawn values, result, draws used]
        ['in range', 1, 6, [13], 1 + (13 % 6), 1],
        // 2^32 mod 6 = 4: the four highest values are the biased tail and are redrawn
        ['tail redrawn', 1, 6, [2 ** 32 - 1, 2 ** 32 - 4, 2 ** 32 - 5], 1 + ((2 ** 32 - 5) % 6), 3],
        ['range of one', 7, 7, [123], 7, 1],
        ['empty range gives min', 5, 4, [], 5, 0],
        ['negative bounds', -3, 3, [10], -3 + (10 % 7), 1],
        ['whole 32-bit range', 0, 2 ** 32 - 1, [2 ** 32 - 1], 2 ** 32 - 1, 1],
    ] as const)('%s', (_name, min, max, values, expected, used) => {
        const source = scripted([...values]);
        expect(secureInt(min, max, source)).toBe(expected);
        expect(source.used()).toBe(used);
    });

    it('draws two words for a range of 10^12 values, redrawing the biased tail', () => {
        // 2^64 is no multiple of 10^12 + 1, so the highest 64-bit value lies in the tail;
        // the second pair is 5 * 2^32 + 7
        const source = scripted([2 ** 32 - 1, 2 ** 32 - 1, 5, 7]);
        expect(secureInt(0, 10 ** 12, source)).toBe(5 * 2 ** 32 + 7);
        expect(source.used()).toBe(4);
        const any = secureInt(-(10 ** 12), 10 ** 12, seeded(3));
        expect(Number.isInteger(any) && Math.abs(any) <= 10 ** 12).toBe(true);
    });

    it('is close to uniform over a small range', () => {
        const counts = [0, 0, 0];
        const source = seeded(9);
        for (let i = 0; i < 30_000; i++) counts[secureInt(0, 2, source)]! += 1;
        for (const count of counts) expect(Math.abs(count - 10_000)).toBeLessThan(400);
    });

    it('makes fractions in [0, 1) and shuffles a copy', () => {
        expect(secureFraction(scripted([0]))).toBe(0);
        expect(secureFraction(scripted([2 ** 32 - 1]))).toBeLessThan(1);
        const items = ['a', 'b', 'c', 'd'];
        const shuffled = secureShuffle(items, seeded(4));
        expect(items).toEqual(['a', 'b', 'c', 'd']);
        expect([...shuffled].sort()).toEqual(items);
    });
});

describe('random-number', () => {
    const run = (patch: Partial<typeof RANDOM_NUMBER_DEFAULTS>, source = seeded(2)) =>
        generateRandomNumbers({ ...RANDOM_NUMBER_DEFAULTS, ...patch }, source);

    it.each([
        [{ min: '' }, '请输入有效的最小值和最大值'],
        [{ max: '  ' }, '请输入有效的最小值和最大值'],
        [{ min: 'abc' }, '请输入有效的最小值和最大值'],
        [{ min: '5', max: '4' }, '最小值不能大于最大值'],
        [{ count: '0' }, '个数须在 1–100'],
        [{ count: '101' }, '个数须在 1–100'],
        [{ count: 'x' }, '个数须在 1–100'],
        [{ decimals: '7' }, '小数位须在 0–6'],
        [{ decimals: '-1' }, '小数位须在 0–6'],
        [{ min: '1.2', max: '1.8' }, '整数范围内没有可选值'],
        [{ min: '1', max: '5', count: '6' }, '不允许重复时最多生成 5 个'],
        [{ min: '0', max: '0.01', decimals: '2', count: '5' }, '可选不重复小数过少，请放宽范围或位数'],
    ])('refuses %j', (patch, error) => {
        expect(run(patch)).toEqual({ ok: false, error });
    });

    it('draws a permutation when the count equals the range, and truncates count and decimals', () => {
        const result = run({ min: '1', max: '5', count: '5.9' });
        expect(result.ok && [...result.values].sort()).toEqual(['1', '2', '3', '4', '5']);
        const repeats = run({ min: '1', max: '2', count: '50', unique: false });
        expect(repeats.ok && repeats.values).toHaveLength(50);
        expect(repeats.ok && new Set(repeats.values)).toEqual(new Set(['1', '2']));
    });

    it('writes decimals with exactly that many places, within the range, distinct when asked', () => {
        const result = run({ min: '0.5', max: '0.6', count: '100', decimals: '3' });
        expect(result.ok).toBe(true);
        if (!result.ok) return;
        for (const value of result.values) {
            expect(value).toMatch(/^0\.\d{3}$/);
            expect(Number(value)).toBeGreaterThanOrEqual(0.5);
            expect(Number(value)).toBeLessThanOrEqual(0.6);
        }
        expect(new Set(result.values).size).toBe(100);
    });

    it('gives up after count × 2,000 draws in all', () => {
        let draws = 0;
        const counting: Uint32Source = () => (draws++, 0);
        expect(run({ min: '0', max: '1', decimals: '1', count: '3' }, counting).ok).toBe(false);
        // one value accepted, then every draw repeats it
        expect(draws).toBe(3 * 2000);
    });

    it('draws distinct values from a huge range without building it', () => {
        const result = run({ min: '0', max: '1000000000000', count: '100' });
        expect(result.ok && new Set(result.values).size).toBe(100);
    });
});

describe('lists, picks and the seeded shuffle', () => {
    it.each([
        ['a\nb\n\n c ', ['a', 'b', 'c']],
        ['a,b，c;d；e', ['a', 'b', 'c', 'd', 'e']],
        // with a line break the commas stay inside the entries
        ['a,b\nc', ['a,b', 'c']],
        ['  ', []],
        [' , ,x', ['x']],
    ])('splits %j', (text, items) => {
        expect(splitItems(text)).toEqual(items);
    });

    it.each([
        ['', '1', true, '请输入候选名单'],
        ['a,b', '0', true, '请输入要抽取的个数（至少 1）'],
        ['a,b', 'x', true, '请输入要抽取的个数（至少 1）'],
        ['a,b', '1001', false, '一次最多抽取 1000 个'],
        ['a,b,c', '4', true, '不允许重复时最多抽取 3 个'],
    ])('pick of %j × %s refuses', (text, count, unique, error) => {
        expect(pickRandom(text, count, unique, seeded())).toEqual({ ok: false, error });
    });

    it('picks distinct entries without repeats and any entries with them', () => {
        for (let seed = 1; seed < 40; seed++) {
            const result = pickRandom('a,b,c', '2', true, seeded(seed));
            expect(result.ok && new Set(result.picks).size).toBe(2);
        }
        const many = pickRandom('a,b', '1000', false, seeded());
        expect(many.ok && many.picks.length).toBe(1000);
    });

    it('steps Mulberry32 exactly', () => {
        // the first values for seed 0 and seed 42, computed by hand from the stepping rule
        const zero = mulberry32(0);
        expect(Math.round(zero() * 2 ** 32)).toBe(1144304738);
        const answer = mulberry32(42);
        expect(Math.round(answer() * 2 ** 32)).toBe(2581720956);
    });

    it.each([
        ['', null],
        ['42', 42],
        ['-7.9', -7],
        ['1e3', 1000],
    ])('reads the seed %j', (text, seed) => {
        expect(readSeed(text)).toEqual({ ok: true, seed });
    });

    it('refuses a seed that is not a number and a list of one', () => {
        expect(shuffleItems('a\nb', 'x')).toEqual({ ok: false, error: '种子须为数字' });
        expect(shuffleItems('a', '1')).toEqual({ ok: false, error: '至少需要 2 条才能排序' });
    });

    it('gives the same order for the same seed, whatever its form', () => {
        const list = 'a\nb\nc\nd\ne\nf\ng\nh';
        const order = (seed: string) => shuffleItems(list, seed);
        expect(order('42')).toEqual(order('42'));
        expect(order('42')).not.toEqual(order('43'));
        // seed 0 is a seed; a negative or fractional seed folds into 32 bits; so does one above 2^32
        expect(order('0')).toEqual(order('0'));
        expect(order('-1')).toEqual(order(String(2 ** 32 - 1)));
        expect(order('42.9')).toEqual(order('42'));
        expect(order(String(2 ** 32 + 42))).toEqual(order('42'));
        const seededOrder = order('42');
        expect(seededOrder.ok && [...seededOrder.items].sort()).toEqual(list.split('\n'));
    });
});

describe('password', () => {
    it('takes v mod alphabet length for each character, from the kinds in their order', () => {
        const kinds = { upper: false, lower: false, digits: true, symbols: true };
        // digits then 26 symbols: 36 characters
        const result = generatePassword(kinds, 8, scripted([0, 9, 10, 35, 36, 71, 37, 11]));
        expect(result).toEqual({ ok: true, password: '09!?0?1@' });
    });

    it('holds the length within 8–64, rounded down, and needs one kind', () => {
        const length = (n: number) => {
            const result = generatePassword(DEFAULT_KINDS, n, seeded());
            return result.ok ? result.password.length : -1;
        };
        expect([length(3), length(16.9), length(100)]).toEqual([8, 16, 64]);
        expect(generatePassword({ upper: false, lower: false, digits: false, symbols: false }, 16)).toEqual({
            ok: false,
            error: '请至少选择一类字符',
        });
    });

    it.each([
        [{ upper: false, lower: false, digits: true, symbols: false }, 8, '很弱'],
        [{ upper: false, lower: false, digits: true, symbols: false }, 12, '较弱'],
        [{ upper: true, lower: true, digits: false, symbols: false }, 11, '较弱'],
        [{ upper: true, lower: true, digits: false, symbols: false }, 12, '中等'],
        [{ upper: true, lower: true, digits: false, symbols: false }, 20, '较强'],
        [DEFAULT_KINDS, 11, '中等'],
        [DEFAULT_KINDS, 16, '较强'],
        [{ upper: true, lower: true, digits: true, symbols: true }, 20, '较强'],
        [{ upper: true, lower: true, digits: true, symbols: true }, 8, '较强'],
        [{ upper: false, lower: false, digits: false, symbols: false }, 64, '很弱'],
    ])('strength of %j at %i is %s', (kinds, length, label) => {
        expect(STRENGTH_LABELS[passwordStrength(kinds, length)]).toBe(label);
    });
});
