import { useState } from 'react';
import { ClearButton, initialText, ToolFrame, ToolRow, ToolTextArea, type ToolProps } from '../kit';
import { MarkdownView } from './MarkdownView';

export const PREVIEW_SAMPLE = '# 标题\n支持 **加粗**、列表与表格。';

export default function MarkdownPreview({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput, PREVIEW_SAMPLE));
    return (
        <ToolFrame>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-3">
                <ToolTextArea label="Markdown" value={text} onChange={setText} showLabel />
                <div className="zemlo-surface-card min-h-0 overflow-auto px-4 py-2">
                    <MarkdownView text={text} label="预览" />
                </div>
            </div>
            <ToolRow>
                <ClearButton onClear={() => setText('')} />
            </ToolRow>
        </ToolFrame>
    );
}
