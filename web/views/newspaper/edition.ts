export type NewspaperSection = 'tech' | 'venture' | 'science' | 'philosophy' | 'macro';
export type NewspaperTier = 'headline' | 'feature' | 'brief';

export interface NewsBriefing {
    what: string;
    why: string;
    soWhatNext: string;
    promptVersion?: unknown;
}

export interface NewspaperArticle {
    id: string;
    newsItemId: string | null;
    section: NewspaperSection;
    tier: NewspaperTier;
    title: string;
    summary?: string;
    body?: string;
    source: string;
    url: string;
    explanation: NewsBriefing | null;
    ttsUrl: string | null;
    ttsTextHash: string | null;
}

export interface IndieProject {
    id: string;
    title: string;
    description: string;
    /** Some stored editions name the description this way. */
    what?: string;
    source: string;
    url: string;
    newsItemId: string | null;
}

export interface NewspaperEdition {
    editionDate: string;
    status: string;
    philosophyPlaceholder: string | null;
    composerVersion: string;
    articles: NewspaperArticle[];
    indieProjects: IndieProject[];
}

/** A news record as the news commands hand it on; every member may be missing. */
export interface NewsItemLike {
    id?: unknown;
    title?: unknown;
    titleZh?: unknown;
    summary?: unknown;
    summaryZh?: unknown;
    sourceName?: unknown;
    url?: unknown;
    category?: unknown;
    isHeadline?: unknown;
    bucket?: unknown;
    aiExplanation?: unknown;
    ttsUrl?: unknown;
    ttsTextHash?: unknown;
    [member: string]: unknown;
}

export interface NewsListResult {
    related?: NewsItemLike[] | null;
    world?: NewsItemLike[] | null;
    items?: NewsItemLike[] | null;
}

export const newspaperSectionLabels: Record<NewspaperSection | 'indie', string> = {
    tech: '科技创新',
    venture: '产投',
    science: '科学',
    philosophy: '哲科',
    macro: '财经宏观',
    indie: '创新项目',
};

// Order matters: a source that contains an earlier key takes that key's section.
export const sourceSections: readonly (readonly [string, NewspaperSection])[] = [
    ['量子位', 'tech'],
    ['36氪', 'tech'],
    ['36氪快讯', 'tech'],
    ['InfoQ', 'tech'],
    ['InfoQ 中文', 'tech'],
    ['TechCrunch', 'tech'],
    ['The Verge', 'tech'],
    ['Wired', 'tech'],
    ['钛媒体', 'tech'],
    ['爱范儿', 'tech'],
    ['少数派', 'tech'],
    ['掘金', 'tech'],
    ['Ars Technica', 'tech'],
    ['Google DeepMind', 'tech'],
    ['TechCrunch Startups', 'venture'],
    ['IT桔子', 'venture'],
    ['投中网', 'venture'],
    ['Quanta Magazine', 'science'],
    ['Nautilus', 'science'],
    ['知识分子', 'science'],
    ['Aeon', 'philosophy'],
    ['Farnam Street', 'philosophy'],
    ['第一财经', 'macro'],
    ['华尔街见闻', 'macro'],
    ['Bloomberg Markets', 'macro'],
    ['Bloomberg', 'macro'],
    ['Reuters Business', 'macro'],
    ['Reuters', 'macro'],
    ['Financial Times', 'macro'],
    ['CNBC', 'macro'],
    ['MarketWatch', 'macro'],
];

export const categorySections: Readonly<Record<string, NewspaperSection>> = {
    ai: 'tech',
    tech: 'tech',
    venture: 'venture',
    science: 'science',
    philosophy: 'philosophy',
    finance: 'macro',
    economy: 'macro',
};

function wordsPattern(words: string[], extra = ''): RegExp {
    const escaped = words.map((word) => word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
    return new RegExp([...escaped, ...(extra ? [extra] : [])].join('|'), 'i');
}

export const sectionPatterns = {
    projects: wordsPattern([
        '独立开发',
        '个人开发',
        '小团队',
        '一人公司',
        'indie hacker',
        'Product Hunt',
        'side project',
    ]),
    venture: wordsPattern(
        [
            '融资',
            '获投',
            '领投',
            '跟投',
            '并购',
            '收购',
            'IPO',
            '估值',
            '亿美元',
            '亿元',
            '千万美元',
            '百万美元',
            '种子轮',
            '天使轮',
        ],
        'Series [A-F]',
    ),
    philosophy: wordsPattern(['哲学', '伦理', '意义', '认知', '思维', '存在主义', '斯多葛']),
    science: wordsPattern([
        '量子',
        '神经',
        '宇宙',
        '进化',
        '数学',
        '物理',
        '生物',
        '大脑',
        '气候',
        '诺贝尔',
        '科普',
    ]),
    macro: wordsPattern(['美联储', '利率', '流动性', 'PMI', '汇率', '国债', '宏观', '政策']),
} as const;
