// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
    chooseCategory,
    findCategory,
    swapUnits,
    UNIT_CATEGORIES,
    UNIT_CONVERT_DEFAULTS,
    unitResultText,
    type UnitCategoryId,
} from './unitConvert';

describe('unitResultText', () => {
    it.each([
        ['temperature', '100', 'c', 'f', '212'],
        ['temperature', '212', 'f', 'c', '100'],
        ['temperature', '0', 'k', 'c', '-273.15'],
        ['temperature', '-40', 'f', 'k', '233.15'],
        ['temperature', '37', 'c', 'c', '37'],
        ['length', '1', 'mi', 'ft', '5280'],
        ['length', '1', 'm', 'ft', '3.280839895'],
        ['length', '', 'm', 'ft', '0'],
        ['length', ' 2 ', 'km', 'm', '2000'],
        ['area', '1', 'ha', 'acre', '2.471053815'],
        ['volume', '1', 'gal_us', 'L', '3.785411784'],
        ['weight', '1', 'lb', 'oz', '16'],
        ['speed', '36', 'kmh', 'mps', '10'],
        ['storage', '1', 'MB', 'MiB', '0.9536743164'],
        ['storage', '8', 'bit', 'B', '1'],
        ['time', '1', 'wk', 'h', '168'],
        ['pressure', '1', 'atm', 'psi', '14.69594878'],
        ['energy', '1', 'kWh', 'J', '3600000'],
        ['energy', '1', 'J', 'eV', '6241509074000000000'],
        ['power', '1', 'hp_imperial', 'W', '745.6998716'],
        ['angle', '180', 'deg', 'rad', '3.141592654'],
        ['angle', '1', 'deg', 'arcsec', '3600'],
    ])('%s: %s %s → %s %s', (category, value, from, to, text) => {
        expect(unitResultText(category as UnitCategoryId, value, from, to)).toBe(text);
    });

    it('shows — for a value that is not a number', () => {
        expect(unitResultText('length', 'abc', 'm', 'ft')).toBe('—');
        expect(unitResultText('length', '1', 'm', 'c')).toBe('—');
    });

    it('has each category default units of its own', () => {
        expect(UNIT_CATEGORIES.map((c) => c.label)).toEqual([
            '长度', '面积', '体积', '重量', '温度', '速度', '数据存储', '时间', '压力', '能量', '功率', '角度',
        ]);
        for (const category of UNIT_CATEGORIES) {
            const ids = category.units.map((unit) => unit.id);
            expect(ids).toContain(category.from);
            expect(ids).toContain(category.to);
            expect(new Set(ids).size).toBe(ids.length);
        }
    });
});

describe('unit-convert state', () => {
    it('selects the default units of a chosen category and keeps the value', () => {
        expect(chooseCategory({ ...UNIT_CONVERT_DEFAULTS, value: '5' }, 'power')).toEqual({
            category: 'power',
            value: '5',
            from: 'W',
            to: 'hp_metric',
        });
        expect(findCategory('storage')).toMatchObject({ from: 'MB', to: 'MiB' });
    });

    it('swaps the units and takes the result as the new value', () => {
        const start = { category: 'temperature' as const, value: '100', from: 'c', to: 'f' };
        expect(swapUnits(start)).toEqual({ category: 'temperature', value: '212', from: 'f', to: 'c' });
        expect(swapUnits({ ...start, value: 'x' })).toEqual({ ...start, value: 'x', from: 'f', to: 'c' });
    });
});
