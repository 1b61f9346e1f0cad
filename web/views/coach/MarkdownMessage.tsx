import type { MouseEvent } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { openUrlWithBrowser } from '../../core/browser/openUrlWithBrowser';

/** The address when it is an absolute http(s) URL; anything else is not a link here. */
export function safeLinkTarget(href: string | undefined): string | null {
    const target = (href ?? '').trim();
    if (target === '') return null;
    try {
        const { protocol } = new URL(target);
        return protocol === 'http:' || protocol === 'https:' ? target : null;
    } catch {
        return null;
    }
}

const components: Components = {
    a({ href, children }) {
        const target = safeLinkTarget(href);
        if (target === null) return <span>{children}</span>;
        const open = (event: MouseEvent<HTMLAnchorElement>) => {
            event.preventDefault();
            void openUrlWithBrowser(target);
        };
        return (
            <a href={target} onClick={open} rel="noreferrer" className="text-(--zemlo-primary) underline">
                {children}
            </a>
        );
    },
    // Cells keep a readable width; a wide table scrolls instead of squeezing its columns.
    table({ children }) {
        return (
            <div className="zemlo-x-scroll my-2">
                <table className="zemlo-md-table min-w-60 border-collapse">{children}</table>
            </div>
        );
    },
    th({ children, style }) {
        return (
            <th style={style} className="min-w-24 border border-(--zemlo-memo-border) bg-(--zemlo-memo-input-bg) px-2 py-1 text-left">
                {children}
            </th>
        );
    },
    td({ children, style }) {
        return (
            <td style={style} className="min-w-24 border border-(--zemlo-memo-border) px-2 py-1">
                {children}
            </td>
        );
    },
    tr({ children }) {
        return <tr className="even:bg-[#00000008]">{children}</tr>;
    },
    pre({ children }) {
        return (
            <pre className="zemlo-x-scroll my-2 rounded-zemlo-sm bg-(--zemlo-memo-input-bg) p-2 font-zemlo-mono text-zemlo-b2">
                {children}
            </pre>
        );
    },
    code({ className, children }) {
        if (className?.includes('language-')) return <code className={className}>{children}</code>;
        return (
            <code className="rounded bg-(--zemlo-memo-input-bg) px-1 font-zemlo-mono text-[0.92em]">
                {children}
            </code>
        );
    },
};

const plugins = [remarkGfm];

/** A coach reply as Markdown; raw HTML in it stays text and only web links are live. */
export function MarkdownMessage({ content }: { content: string }) {
    if (content.trim() === '') return null;
    return (
        <div className="zemlo-markdown zemlo-break-text text-zemlo-b1 leading-6">
            <Markdown remarkPlugins={plugins} components={components} skipHtml={false}>
                {content}
            </Markdown>
        </div>
    );
}
