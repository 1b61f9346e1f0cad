import { useRef, useState } from 'react';
import { ChoiceChips, DropZone, ErrorLine, kilobytes, RangeField, ToolFrame, type ToolProps, useOwned } from '../kit';
import { ImageEngine, UNDECODABLE } from './engine';
import { DEFAULT_PROCESS, processPlan, resultName, type ProcessMode } from './files';
import { PreviewLink } from './PreviewLink';
import type { ImageType } from './render';

const FORMATS: { value: ImageType; label: string }[] = [
    { value: 'image/png', label: 'PNG' },
    { value: 'image/jpeg', label: 'JPEG' },
    { value: 'image/webp', label: 'WebP' },
];

interface Result {
    blob: Blob;
    name: string;
}

/** Compress, convert or crop: one picture at a time, processed as soon as it is chosen. */
export default function ImageProcess({ mode }: ToolProps & { mode: ProcessMode }) {
    const [settings, setSettings] = useState(DEFAULT_PROCESS);
    const [result, setResult] = useState<Result | null>(null);
    const [busy, setBusy] = useState(false);
    const [error, setError] = useState('');
    const engine = useOwned(() => new ImageEngine());
    const latest = useRef(0);

    const process = async (file: File) => {
        const own = engine();
        if (!own) return;
        const request = ++latest.current;
        const { recipe, output } = processPlan(mode, settings);
        setBusy(true);
        setError('');
        try {
            const rendered = await own.once(file, recipe, output);
            if (request !== latest.current) return;
            setResult({ blob: rendered.blob, name: resultName(file.name, mode, rendered.blob.type) });
        } catch (reason) {
            if (request !== latest.current) return;
            setResult(null);
            setError(reason === UNDECODABLE ? '图片无法读取' : typeof reason === 'string' ? reason : '处理失败');
        } finally {
            if (request === latest.current) setBusy(false);
        }
    };

    return (
        <ToolFrame scroll>
            <DropZone label="点击或拖入图片" name="选择图片" accept="image/*" onFiles={(files) => void process(files[0]!)} />
            {mode === 'compress' && (
                <RangeField
                    label={`质量 ${Math.round(settings.quality * 100)}%`}
                    min={0.3}
                    max={0.95}
                    step={0.05}
                    value={settings.quality}
                    onChange={(quality) => setSettings((current) => ({ ...current, quality }))}
                />
            )}
            {mode === 'convert' && (
                <ChoiceChips<ImageType>
                    label="目标格式"
                    options={FORMATS}
                    value={settings.format}
                    onChange={(format) => setSettings((current) => ({ ...current, format }))}
                />
            )}
            {mode === 'crop' && (
                <RangeField
                    label={`缩放 ${Math.round(settings.scale * 100)}%`}
                    min={0.2}
                    max={1}
                    step={0.01}
                    value={settings.scale}
                    onChange={(scale) => setSettings((current) => ({ ...current, scale }))}
                />
            )}
            {busy && <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">处理中…</p>}
            <ErrorLine text={error} />
            {result && (
                <PreviewLink
                    blob={result.blob}
                    fileName={result.name}
                    label={`下载结果 ${kilobytes(result.blob.size)} KB`}
                    alt="处理结果"
                />
            )}
        </ToolFrame>
    );
}
