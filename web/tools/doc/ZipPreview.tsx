import { FolderIcon } from 'lucide-react';
import { useRef, useState } from 'react';
import { downloadBytes, DropZone, ErrorLine, formatByteSize, PrimaryButton, SecondaryButton, StatusLine, ToolFrame, ToolRow } from '../kit';
import { dosTimeText, extractZipFile, inspectZip, lastSegment, type ZipInspection } from './zipTools';

interface Loaded extends ZipInspection {
    name: string;
    bytes: Uint8Array;
}

export default function ZipPreview() {
    const [archive, setArchive] = useState<Loaded | null>(null);
    const [ticked, setTicked] = useState<Set<string>>(new Set());
    const [busy, setBusy] = useState(false);
    const [error, setError] = useState('');
    const [status, setStatus] = useState('');
    const latest = useRef(0);

    const open = async (file: File) => {
        const request = ++latest.current;
        setBusy(true);
        setError('');
        setStatus('');
        const bytes = new Uint8Array(await file.arrayBuffer());
        const result = await inspectZip(file.name, bytes);
        if (request !== latest.current) return;
        setBusy(false);
        setTicked(new Set());
        setArchive(result.ok ? { ...result, name: file.name, bytes } : null);
        setError(result.ok ? '' : result.error);
    };

    const extract = async () => {
        if (!archive) return;
        if (ticked.size === 0) {
            setError('请先勾选要解压的文件');
            return;
        }
        setBusy(true);
        setError('');
        setStatus('');
        let exported = 0;
        for (const entry of archive.entries) {
            if (!ticked.has(entry.path)) continue;
            const result = await extractZipFile(archive.bytes, entry.path);
            if (!result.ok) {
                setError(result.error);
                break;
            }
            downloadBytes(result.data, lastSegment(entry.path));
            exported += 1;
        }
        setBusy(false);
        setStatus(`已导出 ${exported} 个文件`);
    };

    const toggle = (path: string, on: boolean) =>
        setTicked((current) => {
            const next = new Set(current);
            if (on) next.add(path);
            else next.delete(path);
            return next;
        });

    return (
        <ToolFrame scroll>
            <DropZone
                label={
                    archive
                        ? `${archive.name}（${archive.fileCount} 个文件 · ${formatByteSize(archive.totalSize, 'MB')}）`
                        : '点击或拖入 .zip（仅本地预览，不上传）'
                }
                name="选择 ZIP 文件"
                accept=".zip,application/zip"
                onFiles={(files) => void open(files[0]!)}
            />
            {archive && (
                <>
                    <ToolRow>
                        <SecondaryButton
                            onClick={() => setTicked(new Set(archive.entries.filter((e) => !e.folder).map((e) => e.path)))}
                        >
                            全选
                        </SecondaryButton>
                        <PrimaryButton disabled={busy || ticked.size === 0} onClick={() => void extract()}>
                            解压选中
                        </PrimaryButton>
                    </ToolRow>
                    <ul aria-label="ZIP 条目" className="m-0 flex list-none flex-col gap-1 p-0 text-zemlo-t4">
                        {archive.entries.map((entry, i) => {
                            const text = `${entry.path} · ${formatByteSize(entry.size, 'MB')}${entry.time ? ` · ${dosTimeText(entry.time)}` : ''}`;
                            return (
                                <li key={i} className="break-all">
                                    {entry.folder ? (
                                        <span className="inline-flex items-center gap-1.5">
                                            <FolderIcon size={14} aria-label="文件夹" />
                                            {text}
                                        </span>
                                    ) : (
                                        <label className="inline-flex items-start gap-1.5">
                                            <input
                                                type="checkbox"
                                                checked={ticked.has(entry.path)}
                                                onChange={(event) => toggle(entry.path, event.currentTarget.checked)}
                                                className="mt-0.5 accent-(--zemlo-primary)"
                                            />
                                            {text}
                                        </label>
                                    )}
                                </li>
                            );
                        })}
                    </ul>
                </>
            )}
            <ErrorLine text={error} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
