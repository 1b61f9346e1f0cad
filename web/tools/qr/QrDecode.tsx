import { useRef, useState } from 'react';
import { CopyButton, DropZone, ErrorLine, StatusLine, ToolFrame, ToolRow, useCopyStatus, useOwned, usePreviewUrl } from '../kit';
import { QrDecoder } from './qrDecode';

export default function QrDecode() {
    const decoder = useOwned(() => new QrDecoder());
    const [name, setName] = useState('');
    const [text, setText] = useState('');
    const [error, setError] = useState('');
    const [busy, setBusy] = useState(false);
    const [preview, showPreview] = usePreviewUrl();
    const { status, copy } = useCopyStatus();
    const latest = useRef(0);

    const read = async (file: File) => {
        const own = decoder();
        if (!own) return;
        const request = ++latest.current;
        setName(file.name);
        setText('');
        setError('');
        setBusy(true);
        showPreview(file);
        const result = await own.decode(file).catch((reason: unknown) => ({
            ok: false as const,
            error: typeof reason === 'string' ? reason : '识别失败',
        }));
        if (request !== latest.current) return;
        setBusy(false);
        setText(result.ok ? result.text : '');
        setError(result.ok ? '' : result.error);
    };

    return (
        <ToolFrame scroll>
            <DropZone
                label={name || '点击或拖入二维码图片'}
                name="选择二维码图片"
                accept="image/*"
                onFiles={(files) => void read(files[0]!)}
            />
            {preview && <img src={preview} alt="待识别图片" className="max-h-40 self-start rounded-zemlo-md object-contain" />}
            {busy && <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">识别中…</p>}
            <ErrorLine text={error} />
            {text && (
                <>
                    <output aria-label="识别结果" className="zemlo-field font-zemlo-mono break-all whitespace-pre-wrap">
                        {text}
                    </output>
                    <ToolRow>
                        <CopyButton text={text} onCopy={copy} />
                    </ToolRow>
                </>
            )}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
