import { useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    ErrorLine,
    initialText,
    PrimaryButton,
    ResultBlock,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    useToolOutput,
    type ToolProps,
} from '../kit';
import { jsonToXml, XML_SAMPLE, xmlToJson } from './xml';

type Direction = 'xml-json' | 'json-xml';

const DIRECTIONS = [
    { value: 'xml-json', label: 'XML → JSON' },
    { value: 'json-xml', label: 'JSON → XML' },
] as const;

export default function XmlJson({ initialInput }: ToolProps) {
    const [direction, setDirection] = useState<Direction>('xml-json');
    const [text, setText] = useState(() => initialText(initialInput, XML_SAMPLE));
    const { output, error, show, clear } = useToolOutput();
    const { status, setStatus, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ChoiceChips<Direction> label="方向" options={DIRECTIONS} value={direction} onChange={setDirection} />
            <ToolTextArea
                label={direction === 'xml-json' ? '输入 XML' : '输入 JSON'}
                value={text}
                onChange={setText}
            />
            <ToolRow>
                <PrimaryButton onClick={() => show(direction === 'xml-json' ? xmlToJson(text) : jsonToXml(text))}>
                    转换
                </PrimaryButton>
                <SecondaryButton
                    onClick={() => {
                        setDirection('xml-json');
                        setText(XML_SAMPLE);
                    }}
                >
                    示例
                </SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        clear();
                        setStatus('');
                    }}
                />
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copy} grow />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
