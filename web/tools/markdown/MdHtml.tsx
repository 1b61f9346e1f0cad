import { useRef, useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    CopyButton,
    initialText,
    PrimaryButton,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { createHtmlConverter } from './htmlToMarkdown';
import { markdownToHtml } from './markdownToHtml';

type Mode = 'md-to-html' | 'html-to-md';

const MODES = [
    { value: 'md-to-html', label: 'Markdown → HTML' },
    { value: 'html-to-md', label: 'HTML → Markdown' },
] as const;

export const MD_SAMPLE = [
    '# 标题',
    '',
    '- a',
    '- b',
    '',
    '**加粗**、*斜体* 与 ~~删除线~~',
    '',
    '| 列 | 值 |',
    '| --- | --- |',
    '| 一 | 1 |',
    '',
    '```ts',
    'const x = 1;',
    '```',
].join('\n');

export const HTML_SAMPLE = '<h1>标题</h1>\n<ul>\n  <li>a</li>\n  <li>b</li>\n</ul>\n<p><strong>加粗</strong></p>';

export default function MdHtml({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<Mode>('md-to-html');
    const [input, setInput] = useState(() => initialText(initialInput));
    const [output, setOutput] = useState('');
    const { status, copy } = useCopyStatus();
    const converter = useRef(createHtmlConverter());
    const latest = useRef(0);

    const convert = () => {
        const request = ++latest.current;
        if (mode === 'md-to-html') {
            setOutput(markdownToHtml(input));
            return;
        }
        converter.current(input).then(
            (markdown) => {
                if (request === latest.current) setOutput(markdown);
            },
            // a converter that cannot load leaves the output as it was
            (error: unknown) => console.warn('[md-html] HTML → Markdown failed', error),
        );
    };

    return (
        <ToolFrame>
            <ChoiceChips<Mode> label="转换方向" options={MODES} value={mode} onChange={setMode} />
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-3">
                <ToolTextArea
                    label="输入"
                    placeholder={mode === 'md-to-html' ? '粘贴 Markdown' : '粘贴 HTML'}
                    value={input}
                    onChange={setInput}
                    showLabel
                />
                <ToolTextArea label="输出（只读）" placeholder="转换结果" value={output} showLabel />
            </div>
            <ToolRow>
                <PrimaryButton onClick={convert}>转换</PrimaryButton>
                <SecondaryButton
                    onClick={() => {
                        latest.current += 1;
                        setMode(mode === 'md-to-html' ? 'html-to-md' : 'md-to-html');
                        setInput(output);
                        setOutput(input);
                    }}
                >
                    交换
                </SecondaryButton>
                <ClearButton
                    onClear={() => {
                        latest.current += 1;
                        setInput('');
                        setOutput('');
                    }}
                />
                <CopyButton text={output} onCopy={copy} label="复制结果" />
                <SecondaryButton
                    onClick={() => {
                        latest.current += 1;
                        setInput(mode === 'md-to-html' ? MD_SAMPLE : HTML_SAMPLE);
                        setOutput('');
                    }}
                >
                    载入示例
                </SecondaryButton>
            </ToolRow>
            <StatusLine text={status} />
            <ToolNote>Markdown 中的原生 HTML 默认按文本处理，不会执行</ToolNote>
        </ToolFrame>
    );
}
