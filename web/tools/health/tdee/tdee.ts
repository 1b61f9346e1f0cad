// Daily energy use: a basal rate (from body data or typed) times an activity factor.
import { fail, type ToolResult } from '../../kit/types';
import { basalRate, type BodyData } from '../shared/body';

export type TdeeMode = 'body' | 'direct';
export const TDEE_MODES: ReadonlyArray<{ id: TdeeMode; label: string }> = [
    { id: 'body', label: '按身体数据算' },
    { id: 'direct', label: '直接填 BMR' },
];
export type Activity = 'sedentary' | 'light' | 'moderate' | 'high' | 'extreme';
export const ACTIVITIES: ReadonlyArray<{ id: Activity; name: string; factor: number; label: string }> = (
    [
        ['sedentary', '久坐', 1.2],
        ['light', '轻度', 1.375],
        ['moderate', '中度', 1.55],
        ['high', '高度', 1.725],
        ['extreme', '极高', 1.9],
    ] as const
).map(([id, name, factor]) => ({ id, name, factor, label: `${name} ${factor}` }));
export const TDEE_DIRECT_DEFAULT = '1648.75';
export const TDEE_NOTE = '减脂建议区间 80%–90%，增肌 105%–115%';

export interface TdeeInput {
    mode: TdeeMode;
    body: BodyData;
    /** The typed BMR of the direct mode. */
    bmr: string;
    activity: Activity;
}

export interface TdeeResult {
    hints: string[];
    cut: number;
    maintain: number;
    bulk: number;
    lines: string[];
    copyText: string;
}

export function computeTdee({ mode, body, bmr: bmrText, activity }: TdeeInput): ToolResult<TdeeResult> {
    let bmr: number;
    let hints: string[] = [];
    if (mode === 'direct') {
        bmr = Number(bmrText);
        if (!(bmr > 0)) return fail('请输入有效的 BMR');
    } else {
        const basal = basalRate(body);
        if (!basal.ok) return basal;
        ({ bmr, hints } = basal);
    }
    const { factor } = ACTIVITIES.find((a) => a.id === activity)!;
    const tdee = bmr * factor;
    const [cut, maintain, bulk] = [tdee * 0.85, tdee, tdee * 1.1].map(Math.round) as [number, number, number];
    return {
        ok: true,
        hints,
        cut,
        maintain,
        bulk,
        lines: [
            `BMR ${Math.round(bmr)} × ${factor}`,
            `TDEE：${maintain} kcal/天`,
            `减脂（85%）：${cut} kcal/天`,
            `维持（100%）：${maintain} kcal/天`,
            `增肌（110%）：${bulk} kcal/天`,
        ],
        copyText: `TDEE ${maintain}；减脂 ${cut}；维持 ${maintain}；增肌 ${bulk}（kcal/天）`,
    };
}
