import { useEffect, useRef, useState } from 'react';
import {
    ClearButton,
    CopyButton,
    DropZone,
    ErrorLine,
    formatByteSize,
    PrimaryButton,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    useCopyStatus,
} from '../kit';
import {
    FILE_HASH_ALGORITHMS,
    fileHashRefusal,
    fileHashWarning,
    hashFile,
    readErrorText,
    type FileHashAlgorithm,
    type FileHashResult,
} from './fileHash';

export default function FileHash() {
    const [file, setFile] = useState<File | null>(null);
    const [selected, setSelected] = useState<FileHashAlgorithm[]>(['MD5', 'SHA-256']);
    const [results, setResults] = useState<FileHashResult[]>([]);
    const [progress, setProgress] = useState<number | null>(null);
    const [busy, setBusy] = useState(false);
    const [error, setError] = useState('');
    const [warning, setWarning] = useState('');
    const { status, setStatus, copy } = useCopyStatus();
    const mounted = useRef(true);
    useEffect(() => {
        mounted.current = true;
        return () => {
            mounted.current = false;
        };
    }, []);

    const toggle = (algorithm: FileHashAlgorithm, on: boolean) =>
        setSelected((current) => (on ? [...current, algorithm] : current.filter((a) => a !== algorithm)));

    const run = async () => {
        const refusal = fileHashRefusal(file, selected);
        setError(refusal ?? '');
        setResults([]);
        if (refusal || !file) return;
        setWarning(fileHashWarning(file.size, selected));
        setBusy(true);
        setProgress(null);
        try {
            const done = await hashFile(file, selected, (fraction) => {
                if (mounted.current) setProgress(fraction);
            });
            if (mounted.current) setResults(done);
        } catch (failure) {
            if (mounted.current) setError(readErrorText(failure));
        } finally {
            if (mounted.current) {
                setBusy(false);
                setProgress(null);
            }
        }
    };

    return (
        <ToolFrame scroll>
            <ToolRow>
                {FILE_HASH_ALGORITHMS.map((algorithm) => (
                    <Toggle
                        key={algorithm}
                        variant="chip"
                        label={algorithm}
                        checked={selected.includes(algorithm)}
                        disabled={busy}
                        onChange={(on) => toggle(algorithm, on)}
                    />
                ))}
            </ToolRow>
            <DropZone
                label={file ? `${file.name}（${formatByteSize(file.size)}）` : '点击或拖拽文件到此处'}
                name="选择文件"
                disabled={busy}
                onFiles={([picked]) => {
                    setFile(picked ?? null);
                    setResults([]);
                    setError('');
                    setWarning('');
                }}
            />
            <ToolRow>
                <PrimaryButton disabled={busy} onClick={() => void run()}>
                    {busy ? '计算中…' : '计算'}
                </PrimaryButton>
                <ClearButton
                    disabled={busy}
                    onClear={() => {
                        setFile(null);
                        setResults([]);
                        setError('');
                        setWarning('');
                        setStatus('');
                    }}
                />
                {progress !== null && (
                    <span role="progressbar" aria-valuenow={Math.round(progress * 100)} className="text-zemlo-t4">
                        进度 {Math.round(progress * 100)}%
                    </span>
                )}
            </ToolRow>
            {warning !== '' && <p className="m-0 text-zemlo-t4 text-zemlo-error">{warning}</p>}
            <ErrorLine text={error} />
            {results.length > 0 && (
                <ul aria-label="哈希结果" className="m-0 flex list-none flex-col gap-2 p-0">
                    {results.map((result) => (
                        <li key={result.algorithm} className="zemlo-surface-card flex flex-col gap-1 px-3 py-2">
                            <div className="flex items-center justify-between gap-2">
                                <span className="text-zemlo-t4 font-medium">
                                    {`${result.algorithm.toUpperCase()} · ${result.ms} ms`}
                                </span>
                                <CopyButton text={result.hex} onCopy={copy} />
                            </div>
                            <code className="font-zemlo-mono break-all">{result.hex}</code>
                        </li>
                    ))}
                </ul>
            )}
            <StatusLine text={status} />
            <ToolNote>所有计算都在本机完成，文件不会上传</ToolNote>
        </ToolFrame>
    );
}
