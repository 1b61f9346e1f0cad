import { useRef, useState } from 'react';
import { readClipboardText } from '../../core/shell/clipboard';
import {
    ClearButton,
    ErrorLine,
    initialText,
    PrimaryButton,
    ResultBlock,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { createHtmlConverter, normaliseHtmlInput } from './htmlToMarkdown';

export const HTML_MD_SAMPLE =
    '<h1>标题</h1>\n<p>这是<strong>加粗</strong>和<em>斜体</em>。</p>\n<ul>\n  <li>一项</li>\n  <li>二项</li>\n</ul>\n' +
    '<p><a href="https://example.com">链接</a></p>';

const FAILED = '转换失败，请检查 HTML 是否有效';

export default function HtmlMd({ initialInput }: ToolProps) {
    const [html, setHtml] = useState(() => initialText(initialInput));
    const [markdown, setMarkdown] = useState('');
    const [error, setError] = useState('');
    const [busy, setBusy] = useState(false);
    const { status, setStatus, copy } = useCopyStatus();
    const converter = useRef(createHtmlConverter());

    const convert = async () => {
        setBusy(true);
        try {
            setMarkdown(await converter.current(normaliseHtmlInput(html)));
            setError('');
        } catch {
            setMarkdown('');
            setError(FAILED);
        } finally {
            setBusy(false);
        }
    };

    const fromClipboard = async () => {
        try {
            const text = await readClipboardText();
            if (text) {
                setHtml(text);
                setError('');
            }
        } catch {
            setError('无法读取剪贴板');
        }
    };

    return (
        <ToolFrame>
            <ToolNote>复杂页面的内联样式会丢失，只保留结构</ToolNote>
            <ToolTextArea label="粘贴 HTML" value={html} onChange={setHtml} />
            <ToolRow>
                <PrimaryButton disabled={busy} onClick={() => void convert()}>
                    转换
                </PrimaryButton>
                <SecondaryButton onClick={() => void fromClipboard()}>从剪贴板</SecondaryButton>
                <SecondaryButton onClick={() => setHtml(HTML_MD_SAMPLE)}>示例</SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setHtml('');
                        setMarkdown('');
                        setError('');
                        setStatus('');
                    }}
                />
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={markdown} onCopy={copy} grow />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
