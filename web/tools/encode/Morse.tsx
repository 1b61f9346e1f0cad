import { useState } from 'react';
import { ChoiceChips, ResultBlock, StatusLine, ToolFrame, ToolTextArea, useCopyStatus } from '../kit';
import { morseToText, textToMorse } from './codecs';

type Direction = 'encode' | 'decode';

const DIRECTIONS = [
    { value: 'encode', label: '文字转摩斯' },
    { value: 'decode', label: '摩斯转文字' },
] as const;

export default function Morse() {
    const [direction, setDirection] = useState<Direction>('encode');
    const [text, setText] = useState('SOS');
    const { status, copy } = useCopyStatus();
    const output = direction === 'encode' ? textToMorse(text) : morseToText(text);
    return (
        <ToolFrame>
            <ChoiceChips<Direction> label="方向" options={DIRECTIONS} value={direction} onChange={setDirection} />
            <ToolTextArea
                label="输入"
                placeholder={direction === 'encode' ? '字母和数字' : '用空格分开，词之间用 /'}
                value={text}
                onChange={setText}
            />
            <ResultBlock value={output} onCopy={copy} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
