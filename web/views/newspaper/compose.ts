import {
    categorySections,
    sectionPatterns,
    sourceSections,
    type IndieProject,
    type NewsBriefing,
    type NewsItemLike,
    type NewsListResult,
    type NewspaperArticle,
    type NewspaperEdition,
    type NewspaperSection,
    type NewspaperTier,
} from './edition';
import { shanghaiToday } from './days';

export const FEATURES_PER_SECTION = 3;
export const FEATURE_SUMMARY_MIN = 40;
export const PHILOSOPHY_PLACEHOLDER = '本周精品，稍后见';

const text = (value: unknown): string =>
    value === null || value === undefined ? '' : String(value).trim();

function firstText(...values: unknown[]): string {
    for (const value of values) {
        const candidate = text(value);
        if (candidate !== '') return candidate;
    }
    return '';
}

const listOf = (value: unknown): NewsItemLike[] =>
    Array.isArray(value)
        ? value.filter((item): item is NewsItemLike => item !== null && typeof item === 'object')
        : [];

function mergeWithOrigin(news: NewsListResult | null | undefined) {
    const seen = new Set<string>();
    const merged: { item: NewsItemLike; world: boolean }[] = [];
    const lists = [
        { list: listOf(news?.related), world: false },
        { list: listOf(news?.world), world: true },
        { list: listOf(news?.items), world: false },
    ];
    for (const { list, world } of lists) {
        for (const item of list) {
            const id = text(item.id);
            if (id === '' || seen.has(id)) continue;
            seen.add(id);
            merged.push({ item, world });
        }
    }
    return merged;
}

/** related, then world, then items; each trimmed id once, the first copy winning. */
export function mergeNewsLists(news: NewsListResult | null | undefined): NewsItemLike[] {
    return mergeWithOrigin(news).map((entry) => entry.item);
}

/** Reads the cloud's explanation record in either of its two wordings. */
export function briefingFrom(explanation: unknown): NewsBriefing | null {
    if (explanation === null || typeof explanation !== 'object') return null;
    const e = explanation as Record<string, unknown>;
    const what = firstText(e.what, e.facts);
    const why = firstText(e.why, e.background);
    const soWhatNext = firstText(e.soWhatNext, e.details);
    if (what === '' && why === '' && soWhatNext === '') return null;
    return { what, why, soWhatNext, promptVersion: e.promptVersion };
}

export function briefingOf(item: NewsItemLike): NewsBriefing | null {
    return briefingFrom(item.aiExplanation);
}

const titleOf = (item: NewsItemLike) => firstText(item.title, item.titleZh) || '无标题';
const summaryOf = (item: NewsItemLike) => firstText(item.summaryZh, item.summary);

export function sectionOf(item: NewsItemLike): NewspaperSection | 'indie' {
    const source = text(item.sourceName);
    const exact = sourceSections.find(([name]) => name === source);
    if (exact) return exact[1];
    const contained = source === '' ? undefined : sourceSections.find(([name]) => source.includes(name));
    if (contained) return contained[1];
    const category = text(item.category).toLowerCase();
    if (category === 'product') return 'indie';
    const byCategory = categorySections[category];
    if (byCategory) return byCategory;
    const words = `${titleOf(item)} ${summaryOf(item)}`;
    if (sectionPatterns.projects.test(words)) return 'indie';
    if (sectionPatterns.venture.test(words)) return 'venture';
    if (sectionPatterns.philosophy.test(words)) return 'philosophy';
    if (sectionPatterns.science.test(words)) return 'science';
    if (sectionPatterns.macro.test(words)) return 'macro';
    return 'tech';
}

const textOrNull = (value: unknown): string | null =>
    typeof value === 'string' ? value : null;

export function composeNewspaper(
    news: NewsListResult | null | undefined,
    day: string = shanghaiToday(),
): NewspaperEdition {
    const articles: NewspaperArticle[] = [];
    const indieProjects: IndieProject[] = [];
    const features = new Map<NewspaperSection, number>();
    let headlineGiven = false;

    for (const { item, world } of mergeWithOrigin(news)) {
        const id = text(item.id);
        const section = sectionOf(item);
        const title = titleOf(item);
        const summary = summaryOf(item);
        const source = text(item.sourceName) || '未知来源';
        const url = text(item.url);
        if (section === 'indie') {
            indieProjects.push({
                id: `indie-${id}`,
                title,
                description: summary || title,
                source,
                url,
                newsItemId: id,
            });
            continue;
        }
        // An item of the world list counts as world news even when the cloud left its bucket out.
        let tier: NewspaperTier = 'brief';
        if (!headlineGiven && (item.isHeadline === true || item.bucket === 'world' || world)) {
            tier = 'headline';
            headlineGiven = true;
        } else if ((features.get(section) ?? 0) < FEATURES_PER_SECTION && summary.length >= FEATURE_SUMMARY_MIN) {
            tier = 'feature';
            features.set(section, (features.get(section) ?? 0) + 1);
        }
        const article: NewspaperArticle = {
            id: `live-${id}`,
            newsItemId: id,
            section,
            tier,
            title,
            source,
            url,
            explanation: briefingOf(item),
            ttsUrl: textOrNull(item.ttsUrl),
            ttsTextHash: textOrNull(item.ttsTextHash),
        };
        if (summary !== '') article.summary = summary;
        articles.push(article);
    }

    const first = articles[0];
    if (!headlineGiven && first) articles[0] = { ...first, tier: 'headline' };

    return {
        editionDate: day,
        status: 'live-feed',
        philosophyPlaceholder: articles.some((a) => a.section === 'philosophy')
            ? null
            : PHILOSOPHY_PLACEHOLDER,
        composerVersion: 'news-to-newspaper-v1',
        articles,
        indieProjects,
    };
}
