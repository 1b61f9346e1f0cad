import { useEffect, useState } from 'react';
import { downloadBlob, DropZone, ErrorLine, SecondaryButton, ToolFrame, ToolNote, ToolRow, usePreviewUrl } from '../kit';
import { isPngJpegWebp, megapixelWarning } from './files';
import { rotatedSize, type RotateOp } from './rotate';
import { usePicture } from './usePicture';

const BUTTONS: { op: RotateOp; label: string }[] = [
    { op: 'rot90ccw', label: '左转 90°' },
    { op: 'rot90cw', label: '右转 90°' },
    { op: 'rot180', label: '180°' },
    { op: 'flipH', label: '水平翻转' },
    { op: 'flipV', label: '垂直翻转' },
];

export default function ImageRotate() {
    const { picture, preview, error, setError, load, render, save } = usePicture('图片无法读取', '处理失败');
    const [ops, setOps] = useState<RotateOp[]>([]);
    const [previewUrl, showPreview] = usePreviewUrl();

    useEffect(() => showPreview(preview), [preview, showPreview]);
    useEffect(() => {
        if (picture) render({ kind: 'rotate', ops });
    }, [picture, ops, render]);

    const choose = async (file: File) => {
        if (!isPngJpegWebp(file)) {
            setError('请选择 PNG / JPEG / WebP 图片');
            return;
        }
        setOps([]);
        await load(file);
    };

    const download = async (type: 'image/png' | 'image/jpeg') => {
        if (!picture) {
            setError('请先选择图片');
            return;
        }
        setError('');
        const blob = await save({ kind: 'rotate', ops }, { type, quality: type === 'image/jpeg' ? 0.92 : undefined });
        if (blob) downloadBlob(blob, type === 'image/png' ? 'rotate.png' : 'rotate.jpg');
    };

    const size = picture ? rotatedSize(picture.width, picture.height, ops) : null;
    const warning = picture ? megapixelWarning(picture.width, picture.height) : '';

    return (
        <ToolFrame scroll>
            <DropZone
                label={picture ? `原图 ${picture.width}×${picture.height}` : '点击或拖入 PNG / JPEG / WebP'}
                name="选择图片"
                accept="image/png,image/jpeg,image/webp,.png,.jpg,.jpeg,.webp"
                onFiles={(files) => void choose(files[0]!)}
            />
            {warning && <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{warning}</p>}
            <ToolRow>
                {BUTTONS.map((button) => (
                    <SecondaryButton key={button.op} disabled={!picture} onClick={() => setOps((current) => [...current, button.op])}>
                        {button.label}
                    </SecondaryButton>
                ))}
                <SecondaryButton disabled={!picture} onClick={() => setOps([])}>
                    重置
                </SecondaryButton>
            </ToolRow>
            {size && <p className="m-0 text-zemlo-t4">输出 {size.width}×{size.height}</p>}
            <ToolRow>
                <SecondaryButton onClick={() => void download('image/png')}>下载 PNG</SecondaryButton>
                <SecondaryButton onClick={() => void download('image/jpeg')}>下载 JPEG</SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            {previewUrl && <img src={previewUrl} alt="预览" className="max-h-72 max-w-full self-start rounded-zemlo-md object-contain" />}
            <ToolNote>处理均在本机完成，文件不会上传</ToolNote>
        </ToolFrame>
    );
}
