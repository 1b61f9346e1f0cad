import type { LanguagePreference } from '../commands/types';

export interface Option {
    id: string;
    label: string;
}

export interface OccupationOption extends Option {
    details: readonly Option[];
}

const details = (...pairs: [string, string][]): Option[] =>
    pairs.map(([id, label]) => ({ id, label }));

export const occupationOptions: readonly OccupationOption[] = [
    {
        id: 'designer',
        label: '设计师',
        details: details(
            ['ui_design', 'UI 设计'],
            ['visual_design', '视觉设计'],
            ['interaction_design', '交互设计'],
            ['3d_modeling', '3D 建模'],
            ['game_design', '游戏设计'],
            ['graphic_design', '平面设计'],
        ),
    },
    {
        id: 'developer',
        label: '开发者',
        details: details(
            ['frontend', '前端'],
            ['backend', '后端'],
            ['fullstack', '全栈'],
            ['mobile', '移动端'],
            ['ai_engineering', 'AI 工程'],
            ['devops', '运维'],
        ),
    },
    {
        id: 'product',
        label: '产品经理',
        details: details(
            ['b_end', 'B 端产品'],
            ['c_end', 'C 端产品'],
            ['data_product', '数据产品'],
            ['growth', '增长'],
            ['user_research', '用户研究'],
        ),
    },
    {
        id: 'media',
        label: '传媒 / 内容',
        details: details(
            ['short_video', '短视频'],
            ['live_streaming', '直播'],
            ['graphic_content', '图文'],
            ['video_editing', '影视后期'],
            ['advertising', '广告文案'],
        ),
    },
    {
        id: 'finance',
        label: '金融',
        details: details(
            ['banking', '银行'],
            ['securities', '证券'],
            ['fund', '基金'],
            ['insurance', '保险'],
            ['investment', '投融资'],
            ['risk_control', '风控'],
        ),
    },
    {
        id: 'consulting',
        label: '咨询',
        details: details(
            ['strategy', '战略咨询'],
            ['management', '管理咨询'],
            ['financial_consulting', '财务咨询'],
            ['data_analysis', '数据分析'],
        ),
    },
    {
        id: 'education',
        label: '教育',
        details: details(
            ['k12', 'K12'],
            ['higher_ed', '高等教育'],
            ['vocational', '职业培训'],
            ['edu_product', '教育产品'],
        ),
    },
    {
        id: 'cross_border',
        label: '跨境 / 出海',
        details: details(
            ['cross_ecommerce', '跨境电商'],
            ['cross_logistics', '跨境物流'],
            ['overseas_marketing', '海外营销'],
            ['cross_payment', '跨境支付'],
        ),
    },
    { id: 'other', label: '其他', details: [] },
];

export const topicOptions: readonly Option[] = details(
    ['ai', 'AI'],
    ['finance', '金融'],
    ['cross_border', '跨境'],
    ['policy', '政策'],
    ['startup', '创业'],
    ['design_trend', '设计趋势'],
    ['tech', '科技'],
    ['education', '教育'],
    ['marketing', '营销'],
    ['career', '职业发展'],
);

export interface LanguageOption {
    id: LanguagePreference;
    label: string;
    description: string;
}

export const languageOptions: readonly LanguageOption[] = [
    { id: 'zh', label: '中文优先', description: '主要看中文内容' },
    { id: 'en', label: '英文优先', description: '主要看英文内容' },
];

export const MAX_OCCUPATIONS = 3;
export const MAX_DETAILS = 5;

const knownOccupations = new Set(occupationOptions.map((option) => option.id));

/** A profile's occupations, kept only where they are ids this page knows. */
export function knownOccupationIds(ids: unknown): string[] {
    if (!Array.isArray(ids)) return [];
    return ids.filter((id): id is string => typeof id === 'string' && knownOccupations.has(id));
}
