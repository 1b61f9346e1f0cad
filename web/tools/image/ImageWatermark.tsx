import { useEffect, useMemo, useState } from 'react';
import {
    ChoiceChips,
    downloadBlob,
    DropZone,
    ErrorLine,
    RangeField,
    SecondaryButton,
    TextField,
    Toggle,
    ToolFrame,
    ToolRow,
    usePreviewUrl,
} from '../kit';
import { usePicture } from './usePicture';
import { DEFAULT_WATERMARK, WATERMARK_POSITIONS, type WatermarkPosition, type WatermarkSettings } from './watermark';

export default function ImageWatermark() {
    const { picture, preview, error, setError, load, render, save } = usePicture('图片无法读取', '绘制失败');
    const [mark, setMark] = useState(DEFAULT_WATERMARK);
    const [previewUrl, showPreview] = usePreviewUrl();
    const set = (patch: Partial<WatermarkSettings>) => setMark((current) => ({ ...current, ...patch }));
    const blank = mark.text.trim() === '';
    const recipe = useMemo(() => ({ kind: 'watermark' as const, mark }), [mark]);

    useEffect(() => showPreview(blank ? null : preview), [preview, blank, showPreview]);
    useEffect(() => {
        if (picture && !blank) render(recipe);
    }, [picture, recipe, blank, render]);

    const choose = async (file: File) => {
        if (!file.type.startsWith('image/')) {
            setError('请选择图片文件');
            return;
        }
        await load(file);
    };

    const download = async (type: 'image/png' | 'image/jpeg') => {
        if (!picture) {
            setError('请先选择图片');
            return;
        }
        if (blank) return;
        setError('');
        const blob = await save(recipe, { type, quality: type === 'image/jpeg' ? 0.92 : undefined });
        if (blob) downloadBlob(blob, type === 'image/png' ? 'watermark.png' : 'watermark.jpg');
    };

    return (
        <ToolFrame scroll>
            <DropZone
                label={picture ? `原图 ${picture.width}×${picture.height}` : '点击或拖入图片'}
                name="选择图片"
                accept="image/*"
                onFiles={(files) => void choose(files[0]!)}
            />
            <TextField label="水印文字" value={mark.text} onChange={(text) => set({ text })} />
            <div className="grid grid-cols-2 gap-3">
                <RangeField label={`字号 ${mark.sizePercent}%`} min={1} max={20} value={mark.sizePercent} onChange={(sizePercent) => set({ sizePercent })} />
                <RangeField
                    label={`透明度 ${mark.opacityPercent}%`}
                    min={0}
                    max={100}
                    value={mark.opacityPercent}
                    onChange={(opacityPercent) => set({ opacityPercent })}
                />
            </div>
            <ToolRow>
                <label className="inline-flex items-center gap-1.5 text-zemlo-t4">
                    颜色
                    <input type="color" aria-label="颜色" value={mark.color} onChange={(event) => set({ color: event.currentTarget.value })} />
                </label>
                <Toggle label="平铺水印" checked={mark.tile} onChange={(tile) => set({ tile })} />
            </ToolRow>
            <ChoiceChips<WatermarkPosition>
                label="位置"
                options={WATERMARK_POSITIONS}
                value={mark.position}
                onChange={(position) => set({ position })}
                disabled={mark.tile}
            />
            <ToolRow>
                <SecondaryButton onClick={() => void download('image/png')}>下载 PNG</SecondaryButton>
                <SecondaryButton onClick={() => void download('image/jpeg')}>下载 JPEG</SecondaryButton>
            </ToolRow>
            <ErrorLine text={blank ? '请输入水印文字' : error} />
            {previewUrl && <img src={previewUrl} alt="水印预览" className="max-h-72 max-w-full self-start rounded-zemlo-md object-contain" />}
        </ToolFrame>
    );
}
