import { useState } from 'react';
import {
    CopyButton,
    ErrorLine,
    PrimaryButton,
    RangeField,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolRow,
    useCopyStatus,
} from '../kit';
import {
    DEFAULT_KINDS,
    generatePassword,
    MAX_LENGTH,
    MIN_LENGTH,
    PASSWORD_KINDS,
    passwordLength,
    passwordStrength,
    STRENGTH_LABELS,
    type PasswordKinds,
} from './password';

function make(kinds: PasswordKinds, length: number): { password: string; error: string } {
    try {
        const result = generatePassword(kinds, length);
        return result.ok ? { password: result.password, error: '' } : { password: '', error: result.error };
    } catch (error) {
        return { password: '', error: error instanceof Error && error.message ? error.message : '生成失败' };
    }
}

export default function Password() {
    const [kinds, setKinds] = useState(DEFAULT_KINDS);
    const [length, setLength] = useState(16);
    const [output, setOutput] = useState(() => make(DEFAULT_KINDS, 16));
    const { status, copy } = useCopyStatus();
    const strength = passwordStrength(kinds, length);
    return (
        <ToolFrame>
            <output
                aria-label="密码"
                className="zemlo-field min-h-10 font-zemlo-mono text-zemlo-t2 break-all select-all"
            >
                {output.password}
            </output>
            <div className="flex flex-col gap-1">
                <span className="text-zemlo-t4">强度：{STRENGTH_LABELS[strength]}</span>
                <div
                    role="meter"
                    aria-label="强度"
                    aria-valuemin={0}
                    aria-valuemax={3}
                    aria-valuenow={strength}
                    className="h-1.5 overflow-hidden rounded-full bg-(--zemlo-memo-input-bg)"
                >
                    <div className="h-full bg-(--zemlo-primary)" style={{ width: `${((strength + 1) / 4) * 100}%` }} />
                </div>
            </div>
            <RangeField
                label={`长度 ${passwordLength(length)}`}
                value={length}
                min={MIN_LENGTH}
                max={MAX_LENGTH}
                onChange={setLength}
            />
            <ToolRow>
                {PASSWORD_KINDS.map((kind) => (
                    <Toggle
                        key={kind.key}
                        label={kind.label}
                        checked={kinds[kind.key]}
                        onChange={(on) => setKinds((current) => ({ ...current, [kind.key]: on }))}
                    />
                ))}
            </ToolRow>
            <ToolRow>
                <PrimaryButton onClick={() => setOutput(make(kinds, length))}>生成</PrimaryButton>
                <CopyButton text={output.password} onCopy={copy} />
            </ToolRow>
            <ErrorLine text={output.error} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
