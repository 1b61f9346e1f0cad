import { briefingFrom } from './compose';
import type { IndieProject, NewsBriefing, NewspaperArticle, NewspaperEdition } from './edition';

export const TEASER_MAX = 160;

const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();
const squeeze = (text: string) => text.replace(/\s+/g, '');

function cut(text: string, max: number): string {
    return text.length > max ? `${text.slice(0, max)}…` : text;
}

export function teaserOf(article: Pick<NewspaperArticle, 'summary' | 'body'>): string {
    const summary = (article.summary ?? '').trim();
    if (summary !== '') return summary;
    return cut(collapse(article.body ?? ''), TEASER_MAX);
}

export const PROJECT_LIMITS = { title: 80, description: 280, source: 40 } as const;

export function cleanProjectText(text: unknown, limit: number): string {
    const cleaned = String(text ?? '')
        .replace(/https?:\/\/\S*/gi, '')
        .replace(/```[\s\S]*?```/g, ' ')
        .replace(/[\r\n\t]+/g, ' ')
        .replace(/\s+/g, ' ')
        .trim();
    return cleaned.slice(0, limit);
}

export function cleanProject(project: IndieProject) {
    const description =
        (project.description ?? '').trim() !== '' ? project.description : (project.what ?? '');
    return {
        title: cleanProjectText(project.title, PROJECT_LIMITS.title),
        description: cleanProjectText(description, PROJECT_LIMITS.description),
        source: cleanProjectText(project.source, PROJECT_LIMITS.source),
    };
}

export function isWebAddress(url: string | null | undefined): boolean {
    return /^https?:\/\//i.test((url ?? '').trim());
}

const ENDINGS = ['。', '！', '？', '.'];
const BLOCKED = ['查看简介', '作者简介', '关注作者', '扫码关注'];

/** Whether a fetched or stored text is worth showing instead of the summary. */
export function isUsableText(text: string, summary: string | undefined): boolean {
    const t = collapse(text);
    if (t === '') return false;
    const latin = (t.match(/[A-Za-z]/g) ?? []).length;
    const cjk = (t.match(/[\u4e00-\u9fff]/g) ?? []).length;
    if (latin >= 40 && latin > cjk * 2) return false;
    if (BLOCKED.some((word) => t.includes(word))) return false;
    if (t === collapse(summary ?? '')) return false;
    const ended = ENDINGS.some((ending) => t.endsWith(ending));
    if (t.length < 200 && !ended) return false;
    if (t.length >= 450 && t.length <= 520 && !ended) return false;
    return true;
}

// Feeds often repeat an article's opening right after it; split the copy off.
export function splitRepeatedLead(part: string): string[] {
    const p = part.trim();
    if (p.length < 80) return [p];
    const n = Math.min(48, Math.floor(p.length / 3));
    const lead = p.slice(0, n);
    const at = p.indexOf(lead, n);
    if (at < 0 || at < n + 20) return [p];
    const a = p.slice(0, at).trim();
    let o = p.slice(at).trim();
    if (o.startsWith(a)) {
        o = o.slice(a.length);
    } else {
        const aCount = squeeze(a).length;
        if (aCount > 0 && squeeze(o).startsWith(squeeze(a))) {
            let skipped = 0;
            let index = 0;
            while (index < o.length && skipped < aCount) {
                if (!/\s/.test(o.charAt(index))) skipped++;
                index++;
            }
            o = o.slice(index);
        }
    }
    o = o.trim();
    return [a, o].filter((piece) => piece !== '');
}

export function paragraphsOf(text: string): string[] {
    const pieces = text
        .split(/\n{2,}/)
        .map((part) => part.trim())
        .filter((part) => part !== '')
        .flatMap(splitRepeatedLead);
    const kept: string[] = [];
    const keptForms: string[] = [];
    for (const piece of pieces) {
        const form = squeeze(piece);
        if (form === '' || keptForms.includes(form)) continue;
        const head = form.slice(0, 60);
        if (
            head.length >= 24 &&
            keptForms.some((other) => other.startsWith(head) || form.startsWith(other.slice(0, 60)))
        ) {
            continue;
        }
        kept.push(piece);
        keptForms.push(form);
    }
    return kept;
}

/** The paragraphs the reader shows: the first usable of full text and body, or none. */
export function readerParagraphs(
    fullText: string | null,
    article: Pick<NewspaperArticle, 'body' | 'summary'>,
): string[] {
    for (const candidate of [fullText ?? '', (article.body ?? '').trim()]) {
        if (candidate.trim() === '') continue;
        if (isUsableText(candidate, article.summary)) return paragraphsOf(candidate);
    }
    return [];
}

const mastheadFormat = new Intl.DateTimeFormat('zh-CN', {
    timeZone: 'Asia/Shanghai',
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
});

export function mastheadDate(editionDate: string): string {
    try {
        const moment = new Date(`${editionDate}T12:00:00+08:00`);
        const parts = mastheadFormat.formatToParts(moment);
        const get = (type: string) => parts.find((part) => part.type === type)?.value;
        const year = get('year');
        const month = get('month');
        const day = get('day');
        if (!year || !month || !day) return editionDate;
        return `${year}年${Number(month)}月${Number(day)}日`;
    } catch {
        return editionDate;
    }
}

export function headlineOf(articles: NewspaperArticle[]): NewspaperArticle | null {
    const headlines = articles.filter((article) => article.tier === 'headline');
    return (
        headlines.find((a) => a.section === 'tech') ??
        headlines.find((a) => a.section === 'venture') ??
        headlines[0] ??
        null
    );
}

export function readAloudText(briefing: NewsBriefing): string {
    return [
        ['发生了什么。', briefing.what],
        ['前因背景。', briefing.why],
        ['可能怎样。', briefing.soWhatNext],
    ]
        .filter(([, part]) => (part ?? '') !== '')
        .map(([lead, part]) => `${lead}${part}`)
        .join('\n');
}

const SECTIONS = new Set(['tech', 'venture', 'science', 'philosophy', 'macro']);
const TIERS = new Set(['headline', 'feature', 'brief']);
const str = (value: unknown) => (typeof value === 'string' ? value : '');
const strOrNull = (value: unknown) => (typeof value === 'string' ? value : null);

function readArticle(value: unknown): NewspaperArticle | null {
    if (value === null || typeof value !== 'object') return null;
    const a = value as Record<string, unknown>;
    if (!SECTIONS.has(str(a.section)) || !TIERS.has(str(a.tier))) return null;
    const id = str(a.id);
    if (id === '') return null;
    return {
        id,
        newsItemId: strOrNull(a.newsItemId),
        section: a.section as NewspaperArticle['section'],
        tier: a.tier as NewspaperArticle['tier'],
        title: str(a.title),
        ...(typeof a.summary === 'string' ? { summary: a.summary } : {}),
        ...(typeof a.body === 'string' ? { body: a.body } : {}),
        source: str(a.source),
        url: str(a.url),
        explanation: briefingFrom(a.explanation),
        ttsUrl: strOrNull(a.ttsUrl),
        ttsTextHash: strOrNull(a.ttsTextHash),
    };
}

function readProject(value: unknown): IndieProject | null {
    if (value === null || typeof value !== 'object') return null;
    const p = value as Record<string, unknown>;
    return {
        id: str(p.id),
        title: str(p.title),
        description: str(p.description),
        ...(typeof p.what === 'string' ? { what: p.what } : {}),
        source: str(p.source),
        url: str(p.url),
        newsItemId: strOrNull(p.newsItemId),
    };
}

/**
 * A stored edition as the panel can show it; throws when there is no edition document.
 * Missing lists read as empty and malformed entries are skipped.
 */
export function readStoredEdition(value: unknown): NewspaperEdition {
    if (value === null || typeof value !== 'object' || Array.isArray(value)) {
        throw new Error('报纸暂时打不开');
    }
    const e = value as Record<string, unknown>;
    const list = (v: unknown) => (Array.isArray(v) ? v : []);
    return {
        editionDate: str(e.editionDate),
        status: str(e.status),
        philosophyPlaceholder: strOrNull(e.philosophyPlaceholder),
        composerVersion: str(e.composerVersion),
        articles: list(e.articles)
            .map(readArticle)
            .filter((a): a is NewspaperArticle => a !== null),
        indieProjects: list(e.indieProjects)
            .map(readProject)
            .filter((p): p is IndieProject => p !== null),
    };
}
