// Maximum heart rate and training zones, by percentage or (with a resting rate) by Karvonen.
import { fail, type ToolResult } from '../../kit/types';
import { isBlank } from '../../kit/numbers';

export const HEART_RATE_DEFAULTS = { age: '30', resting: '' };
export const HEART_RATE_DISCLAIMER = '仅公式估算，不构成医学建议';

export const HEART_ZONES: ReadonlyArray<{ label: string; purpose: string; low: number; high: number }> = [
    { label: '50–60%', purpose: '热身', low: 50, high: 60 },
    { label: '60–70%', purpose: '燃脂', low: 60, high: 70 },
    { label: '70–80%', purpose: '有氧', low: 70, high: 80 },
    { label: '80–90%', purpose: '无氧', low: 80, high: 90 },
    { label: '90–100%', purpose: '极限', low: 90, high: 100 },
];

export interface HeartRateResult {
    maximum: number;
    karvonen: boolean;
    zones: Array<{ purpose: string; low: number; high: number }>;
    lines: string[];
    copyText: string;
}

export function computeHeartRate(ageText: string, restingText: string): ToolResult<HeartRateResult> {
    const age = Number(ageText);
    if (Number.isNaN(age)) return fail('请输入有效年龄');
    if (!(age > 0 && age <= 120)) return fail('年龄须在 1–120 之间');
    let resting: number | null = null;
    if (!isBlank(restingText) && Number(restingText) !== 0) {
        resting = Number(restingText);
        if (Number.isNaN(resting)) return fail('请输入有效静息心率');
        if (!(resting > 0 && resting < 220 - age)) return fail('静息心率须为正且低于最大心率');
    }

    const maximum = Math.floor(220 - age);
    const bound = (percent: number) =>
        Math.round(resting === null ? (maximum * percent) / 100 : ((maximum - resting) * percent) / 100 + resting);
    const zones = HEART_ZONES.map((zone) => ({
        ...zone,
        low: bound(zone.low),
        high: bound(zone.high),
    }));
    const karvonen = resting !== null;
    return {
        ok: true,
        maximum,
        karvonen,
        zones: zones.map(({ purpose, low, high }) => ({ purpose, low, high })),
        lines: [
            `最大心率：${maximum} bpm${karvonen ? '（Karvonen）' : ''}`,
            ...zones.map((z) => `${z.purpose}（${z.label}）：${z.low}–${z.high} bpm`),
        ],
        copyText:
            `最大心率 ${maximum} bpm（${karvonen ? 'Karvonen' : '百分比法'}）；` +
            zones.map((z) => `${z.purpose} ${z.low}–${z.high}`).join('；'),
    };
}
