import { useRef, useState } from 'react';
import { ChoiceChips, downloadBytes, DropZone, ErrorLine, formatByteSize, PrimaryButton, SecondaryButton, StatusLine, ToolFrame, ToolNote, ToolRow, useObjectUrls, useOwned } from '../kit';
import { ImageEngine, UNDECODABLE } from '../image/engine';
import { MAX_IMAGE_BYTES, MAX_PDF_IMAGES, writeImagesPdf, type Margin, type Orientation, type PageSize, type PdfImage } from './pdf';

const JPEG_QUALITY = 0.85;
const TYPES = ['image/png', 'image/jpeg', 'image/jpg', 'image/webp'];

interface Listed {
    id: number;
    file: File;
    width: number;
    height: number;
    preview: string;
}

export default function ImagePdf() {
    const [items, setItems] = useState<Listed[]>([]);
    const [pageSize, setPageSize] = useState<PageSize>('a4');
    const [orientation, setOrientation] = useState<Orientation>('auto');
    const [margin, setMargin] = useState<Margin>(12);
    const [busy, setBusy] = useState(false);
    const [error, setError] = useState('');
    const [status, setStatus] = useState('');
    const urls = useObjectUrls();
    const engine = useOwned(() => new ImageEngine());
    const nextId = useRef(1);
    const count = useRef(0);
    count.current = items.length;

    const add = async (files: File[]) => {
        const own = engine();
        // once the tool has closed, no further picture is loaded or listed
        const closed = () => engine() !== own;
        if (!own) return;
        setStatus('');
        if (count.current + files.length > MAX_PDF_IMAGES) {
            setError(`最多 ${MAX_PDF_IMAGES} 张图片`);
            return;
        }
        let message = '';
        const added: Listed[] = [];
        for (const file of files) {
            if (closed()) return;
            if (!TYPES.includes(file.type.toLowerCase())) {
                message = '请选择 PNG / JPEG / WebP 图片';
                continue;
            }
            if (file.size > MAX_IMAGE_BYTES) {
                message = `「${file.name}」超过 20MB`;
                continue;
            }
            try {
                const size = await own.load(file);
                if (closed()) return;
                added.push({ id: nextId.current++, file, ...size, preview: urls.create(file) });
            } catch {
                if (closed()) return;
                message = `无法读取「${file.name}」`;
            }
        }
        setItems((current) => [...current, ...added]);
        setError(message);
    };

    const move = (index: number, by: number) =>
        setItems((current) => {
            const next = [...current];
            const [item] = next.splice(index, 1);
            next.splice(index + by, 0, item!);
            return next;
        });

    const remove = (item: Listed) => {
        urls.revoke(item.preview);
        setItems((current) => current.filter((other) => other.id !== item.id));
    };

    const generate = async () => {
        const own = engine();
        if (!own) return;
        setStatus('');
        if (items.length === 0) {
            setError('请先添加图片');
            return;
        }
        setBusy(true);
        setError('');
        try {
            const images: PdfImage[] = [];
            for (const item of items) {
                const rendered = await own.once(item.file, { kind: 'whole' }, { type: 'image/jpeg', quality: JPEG_QUALITY });
                if (engine() !== own) return;
                images.push({ jpeg: new Uint8Array(await rendered.blob.arrayBuffer()), width: rendered.width, height: rendered.height });
            }
            const pdf = writeImagesPdf(images, { pageSize, orientation, margin });
            if (!pdf.ok) {
                setError(pdf.error);
                return;
            }
            downloadBytes(pdf.bytes, 'images.pdf', 'application/pdf');
            setStatus('已生成并下载（不上传，PDF 在本机生成）');
        } catch (reason) {
            setError(reason === UNDECODABLE ? '生成失败' : typeof reason === 'string' && reason ? reason : '生成失败');
        } finally {
            setBusy(false);
        }
    };

    return (
        <ToolFrame scroll>
            <ToolNote>不上传，PDF 在本机生成 · JPEG 质量 {JPEG_QUALITY}</ToolNote>
            <DropZone
                label={`点击或拖入 PNG / JPEG / WebP（最多 ${MAX_PDF_IMAGES} 张）`}
                accept="image/png,image/jpeg,image/webp"
                multiple
                onFiles={(files) => void add(files)}
            />
            {items.length > 0 && (
                <ol aria-label="图片列表" className="m-0 flex list-none flex-col gap-2 p-0">
                    {items.map((item, index) => (
                        <li key={item.id} className="zemlo-surface-card flex items-center gap-2 p-2">
                            <img src={item.preview} alt={item.file.name} className="size-12 shrink-0 rounded object-cover" />
                            <div className="min-w-0 flex-1">
                                <div className="truncate text-zemlo-t4">{item.file.name}</div>
                                <div className="text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                                    {item.width}×{item.height} · {formatByteSize(item.file.size, 'MB')}
                                </div>
                            </div>
                            <SecondaryButton className="zemlo-chip-sm" disabled={index === 0} onClick={() => move(index, -1)}>
                                上移
                            </SecondaryButton>
                            <SecondaryButton className="zemlo-chip-sm" disabled={index === items.length - 1} onClick={() => move(index, 1)}>
                                下移
                            </SecondaryButton>
                            <SecondaryButton className="zemlo-chip-sm" onClick={() => remove(item)}>
                                删除
                            </SecondaryButton>
                        </li>
                    ))}
                </ol>
            )}
            <ToolRow>
                <span className="text-zemlo-t4">页面尺寸</span>
                <ChoiceChips<PageSize>
                    label="页面尺寸"
                    value={pageSize}
                    onChange={setPageSize}
                    options={[
                        { value: 'a4', label: 'A4' },
                        { value: 'letter', label: 'Letter' },
                        { value: 'fit', label: '适应图片' },
                    ]}
                />
            </ToolRow>
            <ToolRow>
                <span className="text-zemlo-t4">方向</span>
                <ChoiceChips<Orientation>
                    label="方向"
                    value={orientation}
                    onChange={setOrientation}
                    options={[
                        { value: 'auto', label: '自动' },
                        { value: 'portrait', label: '纵向' },
                        { value: 'landscape', label: '横向' },
                    ]}
                />
            </ToolRow>
            <ToolRow>
                <span className="text-zemlo-t4">页边距</span>
                <ChoiceChips<Margin>
                    label="页边距"
                    value={margin}
                    onChange={setMargin}
                    options={[
                        { value: 0, label: '0 pt' },
                        { value: 12, label: '12 pt' },
                        { value: 24, label: '24 pt' },
                    ]}
                />
            </ToolRow>
            <div>
                <PrimaryButton disabled={busy} onClick={() => void generate()}>
                    {busy ? '生成中…' : '生成 PDF 并下载'}
                </PrimaryButton>
            </div>
            <ErrorLine text={error} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
