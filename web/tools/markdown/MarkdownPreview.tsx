import { startTransition, useEffect, useRef, useState } from 'react';
import { ClearButton, initialText, ToolFrame, ToolRow, ToolTextArea, type ToolProps, useOwned } from '../kit';
import { MarkdownView } from './MarkdownView';
import { PreviewRunner, type Preview } from './previewRunner';

export const PREVIEW_SAMPLE = '# 标题\n支持 **加粗**、列表与表格。';

/** The preview follows a pause in typing, not every keystroke. */
export const PREVIEW_DELAY_MS = 250;

export default function MarkdownPreview({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput, PREVIEW_SAMPLE));
    const [preview, setPreview] = useState<Preview>({ groups: [] });
    const runner = useOwned(() => new PreviewRunner());
    const drawn = useRef(false);

    useEffect(() => {
        let current = true;
        // the text the tool opens with is shown at once
        const timer = setTimeout(
            () => {
                drawn.current = true;
                void runner()?.preview(text).then((next) => {
                    // null: a newer text took over
                    if (current && next) startTransition(() => setPreview(next));
                });
            },
            drawn.current ? PREVIEW_DELAY_MS : 0,
        );
        return () => {
            current = false;
            clearTimeout(timer);
        };
    }, [runner, text]);

    return (
        <ToolFrame>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-3">
                <ToolTextArea label="Markdown" value={text} onChange={setText} showLabel />
                {/* contained: drawing the preview never lays out or paints the text area beside it again */}
                <div className="zemlo-surface-card min-h-0 overflow-auto px-4 py-2 [contain:strict]">
                    {'notice' in preview ? (
                        <p role="status" className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                            {preview.notice}
                        </p>
                    ) : (
                        <MarkdownView groups={preview.groups} label="预览" />
                    )}
                </div>
            </div>
            <ToolRow>
                <ClearButton onClear={() => setText('')} />
            </ToolRow>
        </ToolFrame>
    );
}
