// Twelve categories of units; every conversion goes through the category's base unit
// (temperature through degrees Celsius).
import { roundSignificant } from '../../kit/numbers';

export type UnitCategoryId =
    | 'length'
    | 'area'
    | 'volume'
    | 'weight'
    | 'temperature'
    | 'speed'
    | 'storage'
    | 'time'
    | 'pressure'
    | 'energy'
    | 'power'
    | 'angle';

export interface Unit {
    id: string;
    label: string;
    /** How many base units one of this unit is (temperature units have none). */
    factor: number;
}

export interface UnitCategory {
    id: UnitCategoryId;
    label: string;
    from: string;
    to: string;
    units: readonly Unit[];
}

const u = (id: string, label: string, factor = NaN): Unit => ({ id, label, factor });

export const UNIT_CATEGORIES: readonly UnitCategory[] = [
    {
        id: 'length',
        label: '长度',
        from: 'm',
        to: 'ft',
        units: [
            u('mm', '毫米 (mm)', 0.001),
            u('cm', '厘米 (cm)', 0.01),
            u('m', '米 (m)', 1),
            u('km', '千米 (km)', 1000),
            u('in', '英寸 (in)', 0.0254),
            u('ft', '英尺 (ft)', 0.3048),
            u('yd', '码 (yd)', 0.9144),
            u('mi', '英里 (mi)', 1609.344),
            u('nmi', '海里 (nmi)', 1852),
        ],
    },
    {
        id: 'area',
        label: '面积',
        from: 'm2',
        to: 'ft2',
        units: [
            u('mm2', '平方毫米 (mm²)', 1e-6),
            u('cm2', '平方厘米 (cm²)', 1e-4),
            u('m2', '平方米 (m²)', 1),
            u('km2', '平方千米 (km²)', 1e6),
            u('ha', '公顷 (ha)', 1e4),
            u('in2', '平方英寸 (in²)', 0.00064516),
            u('ft2', '平方英尺 (ft²)', 0.09290304),
            u('yd2', '平方码 (yd²)', 0.83612736),
            u('acre', '英亩 (acre)', 4046.8564224),
        ],
    },
    {
        id: 'volume',
        label: '体积',
        from: 'L',
        to: 'gal_us',
        units: [
            u('mL', '毫升 (mL)', 0.001),
            u('L', '升 (L)', 1),
            u('m3', '立方米 (m³)', 1000),
            u('in3', '立方英寸 (in³)', 0.016387064),
            u('ft3', '立方英尺 (ft³)', 28.316846592),
            u('gal_us', '加仑·美制 (gal)', 3.785411784),
            u('qt', '夸脱·美制 (qt)', 0.946352946),
            u('pt', '品脱·美制 (pt)', 0.473176473),
            u('cup', '杯·美制 (cup)', 0.2365882365),
            u('fl_oz', '液盎司·美制 (fl oz)', 0.0295735295625),
        ],
    },
    {
        id: 'weight',
        label: '重量',
        from: 'kg',
        to: 'lb',
        units: [
            u('mg', '毫克 (mg)', 1e-6),
            u('g', '克 (g)', 0.001),
            u('kg', '千克 (kg)', 1),
            u('t', '吨 (t)', 1000),
            u('oz', '盎司 (oz)', 0.028349523125),
            u('lb', '磅 (lb)', 0.45359237),
            u('st', '英石 (st)', 6.35029318),
        ],
    },
    {
        id: 'temperature',
        label: '温度',
        from: 'c',
        to: 'f',
        units: [u('c', '摄氏度 (°C)'), u('f', '华氏度 (°F)'), u('k', '开尔文 (K)')],
    },
    {
        id: 'speed',
        label: '速度',
        from: 'kmh',
        to: 'mph',
        units: [
            u('mps', '米/秒 (m/s)', 1),
            u('kmh', '千米/时 (km/h)', 1000 / 3600),
            u('mph', '英里/时 (mph)', 1609.344 / 3600),
            u('kn', '节 (kn)', 1852 / 3600),
            u('fps', '英尺/秒 (ft/s)', 0.3048),
        ],
    },
    {
        id: 'storage',
        label: '数据存储',
        from: 'MB',
        to: 'MiB',
        units: [
            u('bit', '比特 (bit)', 1 / 8),
            u('B', '字节 (B)', 1),
            u('KB', '千字节 KB (10³)', 1e3),
            u('KiB', '千字节 KiB (2¹⁰)', 1024),
            u('MB', '兆字节 MB (10⁶)', 1e6),
            u('MiB', '兆字节 MiB (2²⁰)', 1024 ** 2),
            u('GB', '吉字节 GB (10⁹)', 1e9),
            u('GiB', '吉字节 GiB (2³⁰)', 1024 ** 3),
            u('TB', '太字节 TB (10¹²)', 1e12),
            u('TiB', '太字节 TiB (2⁴⁰)', 1024 ** 4),
        ],
    },
    {
        id: 'time',
        label: '时间',
        from: 'h',
        to: 'min',
        units: [
            u('ms', '毫秒 (ms)', 0.001),
            u('s', '秒 (s)', 1),
            u('min', '分钟 (min)', 60),
            u('h', '小时 (h)', 3600),
            u('d', '天 (d)', 86400),
            u('wk', '周 (wk)', 604800),
        ],
    },
    {
        id: 'pressure',
        label: '压力',
        from: 'atm',
        to: 'psi',
        units: [
            u('Pa', '帕斯卡 (Pa)', 1),
            u('kPa', '千帕 (kPa)', 1e3),
            u('MPa', '兆帕 (MPa)', 1e6),
            u('bar', '巴 (bar)', 1e5),
            u('atm', '标准大气压 (atm)', 101325),
            u('psi', '磅力/平方英寸 (psi)', 6894.757293168),
            u('mmHg', '毫米汞柱 (mmHg)', 133.322387415),
            u('torr', '托 (torr)', 133.322368421),
        ],
    },
    {
        id: 'energy',
        label: '能量',
        from: 'J',
        to: 'kWh',
        units: [
            u('J', '焦耳 (J)', 1),
            u('kJ', '千焦 (kJ)', 1e3),
            u('cal', '卡 (cal)', 4.184),
            u('kcal', '千卡 (kcal)', 4184),
            u('Wh', '瓦时 (Wh)', 3600),
            u('kWh', '千瓦时 (kWh)', 3.6e6),
            u('BTU', '英热单位 (BTU)', 1055.05585262),
            u('eV', '电子伏特 (eV)', 1.602176634e-19),
        ],
    },
    {
        id: 'power',
        label: '功率',
        from: 'W',
        to: 'hp_metric',
        units: [
            u('W', '瓦 (W)', 1),
            u('kW', '千瓦 (kW)', 1e3),
            u('MW', '兆瓦 (MW)', 1e6),
            u('hp_metric', '马力·公制 (PS)', 735.49875),
            u('hp_imperial', '马力·英制 (hp)', 745.6998715822702),
        ],
    },
    {
        id: 'angle',
        label: '角度',
        from: 'deg',
        to: 'rad',
        units: [
            u('deg', '度 (°)', Math.PI / 180),
            u('rad', '弧度 (rad)', 1),
            u('gon', '百分度 (gon)', Math.PI / 200),
            u('arcmin', '角分 (′)', Math.PI / 180 / 60),
            u('arcsec', '角秒 (″)', Math.PI / 180 / 3600),
        ],
    },
];

export const STORAGE_HINT = 'KB/MB 为十进制（1000），KiB/MiB 为二进制（1024）';
export const NO_RESULT = '—';

export const findCategory = (id: UnitCategoryId): UnitCategory =>
    UNIT_CATEGORIES.find((category) => category.id === id)!;

function toCelsius(unit: string, t: number): number {
    if (unit === 'f') return ((t - 32) * 5) / 9;
    if (unit === 'k') return t - 273.15;
    return t;
}

function fromCelsius(unit: string, c: number): number {
    if (unit === 'f') return (c * 9) / 5 + 32;
    if (unit === 'k') return c + 273.15;
    return c;
}

/** The value in the `to` unit, unrounded; NaN for a unit the category does not have. */
export function convertUnit(categoryId: UnitCategoryId, value: number, from: string, to: string): number {
    const category = findCategory(categoryId);
    const fromUnit = category.units.find((unit) => unit.id === from);
    const toUnit = category.units.find((unit) => unit.id === to);
    if (!fromUnit || !toUnit) return NaN;
    if (categoryId === 'temperature') return fromCelsius(to, toCelsius(from, value));
    return (value * fromUnit.factor) / toUnit.factor;
}

/** The result as shown: 10 significant digits, or "—" when the value is not a number. */
export function unitResultText(categoryId: UnitCategoryId, valueText: string, from: string, to: string): string {
    const result = convertUnit(categoryId, Number(valueText), from, to);
    return Number.isFinite(result) ? String(roundSignificant(result, 10)) : NO_RESULT;
}

export interface UnitConvertState {
    category: UnitCategoryId;
    value: string;
    from: string;
    to: string;
}

export const UNIT_CONVERT_DEFAULTS: UnitConvertState = { category: 'length', value: '1', from: 'm', to: 'ft' };

/** Choosing a category selects its default units and keeps the value. */
export function chooseCategory(state: UnitConvertState, category: UnitCategoryId): UnitConvertState {
    const { from, to } = findCategory(category);
    return { ...state, category, from, to };
}

/** "交换单位": the units change places and a shown result becomes the new value. */
export function swapUnits(state: UnitConvertState): UnitConvertState {
    const result = unitResultText(state.category, state.value, state.from, state.to);
    return {
        ...state,
        from: state.to,
        to: state.from,
        value: result === NO_RESULT ? state.value : result,
    };
}
