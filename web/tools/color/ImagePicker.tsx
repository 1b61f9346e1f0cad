import { useRef, useState, type MouseEvent } from 'react';
import { CopyButton, DropZone, ErrorLine, SecondaryButton, StatusLine, ToolFrame, ToolNote, ToolRow, useCopyStatus } from '../kit';
import { hslText, rgbToHex, rgbToHsl, type Rgb } from './colorMath';
import { pickerScale, pixelAt } from './picker';

interface Picked extends Rgb {
    x: number;
    y: number;
}

export default function ImagePicker() {
    const canvas = useRef<HTMLCanvasElement>(null);
    const pixels = useRef<ImageData | null>(null);
    const [loaded, setLoaded] = useState(false);
    const [hovered, setHovered] = useState<Picked | null>(null);
    const [picked, setPicked] = useState<Picked | null>(null);
    const [error, setError] = useState('');
    const { status, setStatus, copy } = useCopyStatus();

    const load = async (file: File) => {
        setError('');
        if (!file.type.startsWith('image/')) {
            setError('请选择图片文件');
            return;
        }
        let bitmap: ImageBitmap;
        try {
            bitmap = await createImageBitmap(file);
        } catch {
            setError('图片加载失败');
            return;
        }
        const target = canvas.current!;
        const { width, height } = pickerScale(bitmap.width, bitmap.height);
        target.width = width;
        target.height = height;
        const ctx = target.getContext('2d', { willReadFrequently: true });
        try {
            if (!ctx) throw new Error('no context');
            ctx.drawImage(bitmap, 0, 0, width, height);
            pixels.current = ctx.getImageData(0, 0, width, height);
        } catch {
            pixels.current = null;
            setLoaded(false);
            setError('无法读取画布');
            return;
        } finally {
            bitmap.close();
        }
        setLoaded(true);
        setHovered(null);
        setPicked(null);
        setStatus('');
    };

    const at = (event: MouseEvent<HTMLCanvasElement>): Picked | null => {
        const image = pixels.current;
        if (!image) return null;
        const rect = event.currentTarget.getBoundingClientRect();
        return pixelAt(image, event.clientX - rect.left, event.clientY - rect.top, rect.width, rect.height);
    };

    const reset = () => {
        const target = canvas.current!;
        target.width = 0;
        target.height = 0;
        pixels.current = null;
        setLoaded(false);
        setHovered(null);
        setPicked(null);
        setError('');
        setStatus('');
    };

    const shown = picked ?? hovered;
    const hex = shown ? rgbToHex(shown).toUpperCase() : '';

    return (
        <ToolFrame scroll>
            <DropZone label={loaded ? '点击或拖入其他图片' : '选择或拖入图片'} accept="image/*" onFiles={(files) => void load(files[0]!)} />
            <canvas
                ref={canvas}
                aria-label="取色画布"
                width={0}
                height={0}
                className={loaded ? 'max-w-full cursor-crosshair self-start' : 'hidden'}
                onMouseMove={(event) => setHovered(at(event))}
                onMouseLeave={() => setHovered(null)}
                onClick={(event) => {
                    if (!pixels.current) {
                        setError('请先选择图片');
                        return;
                    }
                    const pixel = at(event);
                    if (pixel) setPicked(pixel);
                }}
            />
            {shown && (
                <div aria-label="取色结果" className="flex items-center gap-3">
                    <span className="size-10 rounded-zemlo-md border border-(--color-zemlo-memo-hairline)" style={{ background: hex }} />
                    <div className="flex flex-col font-zemlo-mono text-zemlo-t4">
                        <span>{hex}</span>
                        <span>
                            rgb({shown.r}, {shown.g}, {shown.b})
                        </span>
                        <span>{hslText(rgbToHsl(shown))}</span>
                        <span>
                            ({shown.x}, {shown.y})
                        </span>
                    </div>
                </div>
            )}
            <ToolRow>
                <CopyButton
                    text="复制 HEX"
                    label="复制 HEX"
                    onCopy={() => {
                        if (picked) void copy(rgbToHex(picked).toUpperCase());
                        else setStatus(loaded ? '请点击图片取色' : '请先选择图片');
                    }}
                />
                <SecondaryButton onClick={reset}>重置</SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <StatusLine text={status} />
            <ToolNote>图片不上传，颜色从本地像素读取</ToolNote>
        </ToolFrame>
    );
}
