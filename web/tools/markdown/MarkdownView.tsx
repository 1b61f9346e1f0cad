import { memo, startTransition, useEffect, useMemo, useState, type AnchorHTMLAttributes, type MouseEvent } from 'react';
import { openUrlWithBrowser } from '../../core/browser/openUrlWithBrowser';
import { markdownElements, nextDrawn, type MarkdownNode } from './markdownTree';

const WEB_LINK = /^https?:\/\//i;

// The preview never navigates the page: web links open in the browser, others do nothing.
function onLinkClick(event: MouseEvent<HTMLAnchorElement>, href: string | undefined) {
    event.preventDefault();
    if (href && WEB_LINK.test(href)) void openUrlWithBrowser(href);
}

function Link({ href, children, ...rest }: AnchorHTMLAttributes<HTMLAnchorElement>) {
    return (
        <a
            {...rest}
            href={href}
            onClick={(event) => onLinkClick(event, href)}
            onAuxClick={(event) => event.preventDefault()}
        >
            {children}
        </a>
    );
}

const components = { a: Link };

// Readable defaults for the rendered elements; the page's base styles reset them.
const PROSE = [
    'text-zemlo-t3 leading-6 break-words',
    '[&_h1]:my-2 [&_h1]:text-zemlo-20 [&_h1]:font-bold',
    '[&_h2]:my-2 [&_h2]:text-zemlo-18 [&_h2]:font-semibold',
    '[&_h3]:my-1.5 [&_h3]:text-zemlo-16 [&_h3]:font-semibold',
    '[&_h4]:font-semibold [&_h5]:font-semibold [&_h6]:font-semibold',
    '[&_p]:my-1.5 [&_ul]:my-1.5 [&_ul]:list-disc [&_ul]:pl-5 [&_ol]:my-1.5 [&_ol]:list-decimal [&_ol]:pl-5',
    '[&_a]:text-(--zemlo-primary) [&_a]:underline',
    '[&_code]:rounded [&_code]:bg-(--zemlo-memo-input-bg) [&_code]:px-1 [&_code]:font-zemlo-mono',
    '[&_pre]:my-2 [&_pre]:overflow-auto [&_pre]:rounded-lg [&_pre]:bg-(--zemlo-memo-input-bg) [&_pre]:p-2',
    '[&_blockquote]:my-2 [&_blockquote]:border-l-4 [&_blockquote]:border-(--color-zemlo-memo-hairline) [&_blockquote]:pl-3',
    '[&_table]:my-2 [&_table]:border-collapse [&_th]:border [&_th]:px-2 [&_th]:py-1 [&_td]:border [&_td]:px-2 [&_td]:py-1',
    '[&_th]:border-(--color-zemlo-memo-hairline) [&_td]:border-(--color-zemlo-memo-hairline)',
    '[&_img]:max-w-full [&_hr]:my-3',
].join(' ');

function Group({ json }: { json: string }) {
    const elements = useMemo(() => markdownElements(JSON.parse(json) as MarkdownNode[], components), [json]);
    return <>{elements}</>;
}

const MemoGroup = memo(Group);

/**
 * Rendered GFM (`previewGroups`) for reading; raw HTML inside shows as text. A long document is
 * drawn a few groups per frame from the top: styling and laying out all of it at once would keep
 * the browser from answering a click for longer than a click may wait. Groups out of sight are
 * then neither styled nor laid out again until scrolled to.
 */
export function MarkdownView({ groups, label }: { groups: readonly string[]; label: string }) {
    const [drawn, setDrawn] = useState(() => nextDrawn([], groups));

    useEffect(() => {
        if (nextDrawn(drawn, groups) === drawn) return;
        const frame = requestAnimationFrame(() => startTransition(() => setDrawn((current) => nextDrawn(current, groups))));
        return () => cancelAnimationFrame(frame);
    }, [drawn, groups]);

    return (
        <article aria-label={label} className={PROSE}>
            {groups.length === 1 ? (
                <MemoGroup json={groups[0]!} />
            ) : (
                drawn.map((json, index) => (
                    <div key={index} className="[content-visibility:auto] [contain-intrinsic-size:auto_60em]">
                        <MemoGroup json={json} />
                    </div>
                ))
            )}
        </article>
    );
}
