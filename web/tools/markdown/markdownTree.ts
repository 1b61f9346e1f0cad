import { createElement, isValidElement, type ElementType, type ReactNode } from 'react';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';

const plugins = [remarkGfm];

/**
 * Rendered Markdown as plain data: unlike React elements it can cross from a worker. An element
 * keeps its tag, key and the attributes the renderer gave it (never a handler).
 */
export type MarkdownNode =
    | string
    | { type: string; key: string | null; props: Record<string, unknown>; children: MarkdownNode[] };

type Props = Record<string, unknown> & { children?: ReactNode };

function plainProps(props: Props): Record<string, unknown> {
    const kept: Record<string, unknown> = {};
    for (const [name, value] of Object.entries(props)) {
        if (name === 'children') continue;
        const type = typeof value;
        if (type === 'string' || type === 'number' || type === 'boolean') kept[name] = value;
        else if (name === 'style' && value !== null && type === 'object') kept[name] = { ...(value as object) };
    }
    return kept;
}

function plain(node: ReactNode, into: MarkdownNode[]): MarkdownNode[] {
    if (typeof node === 'string' || typeof node === 'number') {
        into.push(String(node));
    } else if (Array.isArray(node)) {
        for (const child of node) plain(child as ReactNode, into);
    } else if (isValidElement<Props>(node)) {
        // the fragment around the whole document
        if (typeof node.type !== 'string') return plain(node.props.children, into);
        into.push({ type: node.type, key: node.key, props: plainProps(node.props), children: plain(node.props.children, []) });
    }
    return into;
}

/** Longer documents are parsed in sections: the parser slows down faster than their length grows. */
export const SECTION_LENGTH = 4_000;

// A link reference or footnote definition ("[a]: …", also inside a quote or list) serves the whole
// document; an HTML block may hold lines that look like headings. Documents that may hold either
// are parsed whole.
const DEFINITION = /\]:/;
const HTML_BLOCK = /^ {0,3}</m;
const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})/;
const FENCE_CLOSE = /^ {0,3}(`+|~+)[ \t\r]*$/;
const HEADING = /^#{1,6}(?:[ \t\r]|$)/;

/**
 * The document cut before headings that start a line, outside fenced code, into sections of about
 * `length` characters. Such a heading always starts a new block, so each section renders alone as
 * it does within the whole.
 */
export function markdownSections(markdown: string, length = SECTION_LENGTH): string[] {
    if (markdown.length <= length || DEFINITION.test(markdown) || HTML_BLOCK.test(markdown)) return [markdown];
    const sections: string[] = [];
    let start = 0;
    let fence = '';
    for (let at = 0; at < markdown.length; ) {
        const end = markdown.indexOf('\n', at);
        const line = markdown.slice(at, end === -1 ? markdown.length : end);
        if (fence) {
            const close = FENCE_CLOSE.exec(line);
            if (close && close[1]![0] === fence[0] && close[1]!.length >= fence.length) fence = '';
        } else {
            const open = FENCE_OPEN.exec(line);
            // a backtick fence's info text holds no backtick
            if (open && !(open[1]![0] === '`' && line.slice(open[0].length).includes('`'))) fence = open[1]!;
            else if (at - start >= length && HEADING.test(line)) {
                sections.push(markdown.slice(start, at));
                start = at;
            }
        }
        at = end === -1 ? markdown.length : end + 1;
    }
    sections.push(markdown.slice(start));
    return sections;
}

/** GFM rendered as the preview shows it (raw HTML stays text, unsafe link targets are dropped). */
export function markdownTree(markdown: string): MarkdownNode[] {
    const nodes: MarkdownNode[] = [];
    markdownSections(markdown).forEach((section, index) => {
        const part = plain(Markdown({ children: section, remarkPlugins: plugins }), []);
        if (index > 0 && part.length > 0) nodes.push('\n');
        // keys stay unique across sections
        for (const node of part) nodes.push(typeof node === 'string' || index === 0 ? node : { ...node, key: `${index}-${node.key}` });
    });
    return nodes;
}

/** The nodes as React elements, drawing the tags `components` names with its components. */
export function markdownElements(
    nodes: readonly MarkdownNode[],
    components: Readonly<Record<string, ElementType>> = {},
): ReactNode[] {
    return nodes.map((node, index) =>
        typeof node === 'string'
            ? node
            : createElement(
                  Object.hasOwn(components, node.type) ? components[node.type]! : node.type,
                  { ...node.props, key: node.key ?? index },
                  // void elements such as <br> and <img> take no children at all
                  ...(node.children.length ? [markdownElements(node.children, components)] : []),
              ),
    );
}

/** Top-level nodes per group of the preview. */
export const GROUP_SIZE = 100;

/**
 * The preview's tree in groups of top-level nodes, each as JSON: text crosses from a worker far
 * faster than a tree of objects, and the page reads each group only as it draws it.
 */
export function previewGroups(markdown: string): string[] {
    const nodes = markdownTree(markdown);
    const groups: string[] = [];
    for (let start = 0; start < nodes.length || start === 0; start += GROUP_SIZE) {
        groups.push(JSON.stringify(nodes.slice(start, start + GROUP_SIZE)));
    }
    return groups;
}

/** Characters of group text drawn anew per frame: what the browser styles and lays out in a few ms. */
export const DRAW_BUDGET = 48_000;

/**
 * The groups to draw in the next frame on the way from `drawn` to `groups`: the first groups that
 * are new or changed, up to `budget` characters of them (always at least one), while unchanged
 * groups stay as they are. `drawn` itself once nothing is left to draw.
 */
export function nextDrawn(drawn: readonly string[], groups: readonly string[], budget = DRAW_BUDGET): readonly string[] {
    const next = drawn.slice(0, groups.length);
    let spent = 0;
    for (let index = 0; index < groups.length; index++) {
        const group = groups[index]!;
        if (next[index] === group) continue;
        if (spent > 0 && spent + group.length > budget) break;
        next[index] = group;
        spent += group.length;
    }
    return spent === 0 && next.length === drawn.length ? drawn : next;
}
