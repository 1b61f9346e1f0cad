import { useEffect, useRef, useState } from 'react';
import { ChoiceChips, ErrorLine, ToolFrame, usePreviewUrl } from '../kit';
import { listZipPaths, packZip } from './zipTools';

type Mode = 'pack' | 'unpack';

export default function Zip() {
    const [mode, setMode] = useState<Mode>('pack');
    const [names, setNames] = useState<string[]>([]);
    const [busy, setBusy] = useState(false);
    const [error, setError] = useState('');
    const [link, showLink] = usePreviewUrl();
    const picker = useRef<HTMLInputElement>(null);
    const latest = useRef(0);

    useEffect(() => {
        if (picker.current) picker.current.value = '';
    }, [mode]);

    const pack = async (files: File[]) => {
        const request = ++latest.current;
        setBusy(true);
        setError('');
        try {
            const archive = await packZip(files);
            if (request !== latest.current) return;
            showLink(archive);
            setNames([...new Set(files.map((file) => file.name))]);
        } catch {
            if (request === latest.current) setError('打包失败');
        } finally {
            if (request === latest.current) setBusy(false);
        }
    };

    const unpack = async (file: File) => {
        const request = ++latest.current;
        showLink(null);
        setBusy(true);
        setError('');
        const result = await listZipPaths(new Uint8Array(await file.arrayBuffer()));
        if (request !== latest.current) return;
        setBusy(false);
        setNames(result.ok ? result.paths : []);
        setError(result.ok ? '' : result.error);
    };

    return (
        <ToolFrame scroll>
            <ChoiceChips<Mode>
                label="模式"
                options={[
                    { value: 'pack', label: '打包' },
                    { value: 'unpack', label: '解开' },
                ]}
                value={mode}
                onChange={(next) => {
                    setMode(next);
                    setNames([]);
                    setError('');
                }}
            />
            <label className="flex flex-col gap-1 text-zemlo-t4">
                {mode === 'pack' ? '选择要打包的文件' : '选择 ZIP 文件'}
                <input
                    ref={picker}
                    type="file"
                    multiple={mode === 'pack'}
                    accept={mode === 'unpack' ? '.zip,application/zip' : undefined}
                    disabled={busy}
                    onChange={(event) => {
                        const files = Array.from(event.currentTarget.files ?? []);
                        if (files.length === 0) return;
                        if (mode === 'pack') void pack(files);
                        else void unpack(files[0]!);
                    }}
                />
            </label>
            {busy && <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">处理中…</p>}
            <ErrorLine text={error} />
            {mode === 'pack' && link && (
                <div>
                    <a href={link} download="zemlo.zip" className="zemlo-btn zemlo-btn-primary">
                        下载 ZIP
                    </a>
                </div>
            )}
            {names.length > 0 && (
                <ul aria-label="条目" className="m-0 flex list-none flex-col gap-1 p-0 font-zemlo-mono text-zemlo-t4">
                    {names.map((name, i) => (
                        <li key={i} className="break-all">
                            {name}
                        </li>
                    ))}
                </ul>
            )}
        </ToolFrame>
    );
}
