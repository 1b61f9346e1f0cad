import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';

const painted = () =>
    new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));

// The cost floor of a chat: the same texts through react-markdown with nothing around them.
export async function renderMarkdown(texts: string[]): Promise<number> {
    const host = document.createElement('div');
    document.body.replaceChildren(host);
    const root = createRoot(host);
    const start = performance.now();
    flushSync(() =>
        root.render(
            <div>
                {texts.map((text, index) => (
                    <div key={index}>
                        <Markdown remarkPlugins={[remarkGfm]}>{text}</Markdown>
                    </div>
                ))}
            </div>,
        ),
    );
    await painted();
    const elapsed = performance.now() - start;
    root.unmount();
    return elapsed;
}
