import { defaultServiceCategories } from '../../../core/catalog/seed';
import { categoryAliases, panelAliases } from './aliases';

export type VoiceIntent =
    | { type: 'switch_category'; category: string }
    | { type: 'open_memo' }
    | { type: 'open_website'; target: string }
    | { type: 'search'; query: string }
    | { type: 'none'; text: string };

const TRAILING = /[。！？!?.,，、…]+$/u;
const SWITCH = /^(?:请)?(?:帮我)?(?:切换到|切换|看|去|打开)\s*(.+)$/isu;
const OPEN = /^(?:打开|去|访问|open)\s*(.+)$/isu;
const SEARCH = /^(?:搜索|找|查|search)\s*(.+)$/isu;
const OPEN_FILLER = /^(?:一下|下|网站|网页)\s*/u;
const NOTEBOOK_WORDS = ['备忘录', '便签', '记录本'];

/** A panel id or a seed category name the rest of a switch names, else null. */
export function switchTarget(rest: string): string | null {
    const text = rest.trim();
    if (text === '') return null;
    const panel = panelAliases[text];
    if (panel) return panel;
    const category = categoryAliases[text];
    if (category) return category;
    const seed = defaultServiceCategories().find(
        ({ name }) => name === text || name.includes(text) || text.includes(name),
    );
    return seed ? seed.name : null;
}

export function parseVoiceCommand(input: string): VoiceIntent {
    const text = input.trim().replace(TRAILING, '').trim();
    if (text === '') return { type: 'none', text: '' };

    const switchRest = SWITCH.exec(text)?.[1];
    if (switchRest !== undefined) {
        const category = switchTarget(switchRest);
        if (category !== null) return { type: 'switch_category', category };
    }
    if (NOTEBOOK_WORDS.some((word) => text.includes(word))) return { type: 'open_memo' };

    const openRest = OPEN.exec(text)?.[1];
    if (openRest !== undefined) {
        const target = openRest.trim().replace(OPEN_FILLER, '').trim();
        if (target !== '') return { type: 'open_website', target };
    }
    const query = SEARCH.exec(text)?.[1]?.trim();
    if (query) return { type: 'search', query };
    return { type: 'none', text };
}
