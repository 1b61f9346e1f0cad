import { useState } from 'react';
import { siteBaseUrl } from '../../core/config';
import { PrimaryButton, StatusLine, ToolFrame, ToolRow, ToolTextArea, useCopyStatus } from '../kit';
import { tableToMarkdown } from './tableMarkdown';

// Takes no initial input: the panel's clipboard text is not used here.
export default function TableMarkdown() {
    const [text, setText] = useState(() => `名称\t链接\nZemlo\t${siteBaseUrl()}`);
    const markdown = tableToMarkdown(text);
    const { status, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ToolTextArea label="表格文本（Tab 或逗号分隔）" value={text} onChange={setText} />
            <ToolTextArea label="Markdown 表格" value={markdown} />
            <ToolRow>
                <PrimaryButton disabled={markdown === ''} onClick={() => void copy(markdown)}>
                    复制 Markdown
                </PrimaryButton>
                <StatusLine text={status} />
            </ToolRow>
        </ToolFrame>
    );
}
