import { useEffect, useRef, type ClipboardEvent, type KeyboardEvent } from 'react';
import { keyInCell, pasteCode, registerCellFocus, typeInCell, useLoginFlow } from './loginFlow';

export function CodeCells({ disabled }: { disabled: boolean }) {
    const cells = useLoginFlow((s) => s.cells);
    const refs = useRef<(HTMLInputElement | null)[]>([]);

    useEffect(
        () =>
            registerCellFocus((index) => {
                const cell = refs.current[index];
                cell?.focus();
                cell?.select();
            }),
        [],
    );

    const onKeyDown = (index: number) => (event: KeyboardEvent<HTMLInputElement>) => {
        if (event.nativeEvent.isComposing) return;
        if (keyInCell(index, event.key)) event.preventDefault();
    };
    const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
        event.preventDefault();
        pasteCode(event.clipboardData.getData('text'));
    };

    return (
        <div className="flex justify-between gap-1.5" role="group" aria-label="验证码">
            {cells.map((cell, index) => (
                <input
                    key={index}
                    ref={(element) => {
                        refs.current[index] = element;
                    }}
                    value={cell}
                    onChange={(event) => typeInCell(index, event.currentTarget.value)}
                    onKeyDown={onKeyDown(index)}
                    onPaste={onPaste}
                    disabled={disabled}
                    inputMode="numeric"
                    autoComplete="one-time-code"
                    aria-label={`验证码第 ${index + 1} 位`}
                    data-zemlo-first-field={index === 0 ? '' : undefined}
                    className="zemlo-field h-10 w-10 p-0 text-center text-zemlo-18 font-semibold tabular-nums"
                />
            ))}
        </div>
    );
}
