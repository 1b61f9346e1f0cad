import { useEffect, useState } from 'react';
import {
    ChoiceChips,
    CopyButton,
    downloadBlob,
    DropZone,
    ErrorLine,
    kilobytes,
    PrimaryButton,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    usePreviewUrl,
    type ToolProps,
} from '../kit';
import { base64ToBytes } from '../kit/validators/base64';
import { encodeRefusal, extensionForType, parseBase64Image } from './dataUrl';

type Mode = 'encode' | 'decode';
type Form = 'base64' | 'dataUrl';

interface Encoded {
    dataUrl: string;
    size: number;
    type: string;
}

function readAsDataUrl(file: File): Promise<string> {
    return new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.onerror = () => reject(new Error('读取失败'));
        reader.readAsDataURL(file);
    });
}

export default function ImageBase64({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<Mode>(() => (initialInput ? 'decode' : 'encode'));
    const [encoded, setEncoded] = useState<Encoded | null>(null);
    const [form, setForm] = useState<Form>('base64');
    const [text, setText] = useState(() => initialInput ?? '');
    const [decoded, setDecoded] = useState<{ blob: Blob; type: string } | null>(null);
    const [shown, setShown] = useState(false);
    const [error, setError] = useState('');
    const [previewUrl, showPreview] = usePreviewUrl();
    const { status, copy } = useCopyStatus();

    useEffect(() => showPreview(decoded?.blob ?? null), [decoded, showPreview]);

    const encode = async (file: File) => {
        const refusal = encodeRefusal(file);
        setError(refusal);
        if (refusal) {
            setEncoded(null);
            return;
        }
        try {
            setEncoded({ dataUrl: await readAsDataUrl(file), size: file.size, type: file.type });
        } catch {
            setEncoded(null);
            setError('读取失败');
        }
    };

    const decode = () => {
        setShown(false);
        const parsed = parseBase64Image(text);
        const bytes = parsed.ok ? base64ToBytes(parsed.base64) : null;
        if (!parsed.ok || !bytes) {
            setDecoded(null);
            setError(parsed.ok ? 'Base64 内容无效' : parsed.error);
            return;
        }
        setError('');
        setDecoded({ blob: new Blob([bytes as BlobPart], { type: parsed.type }), type: parsed.type });
    };

    const base64 = encoded ? encoded.dataUrl.slice(encoded.dataUrl.indexOf(',') + 1) : '';
    const output = form === 'base64' ? base64 : (encoded?.dataUrl ?? '');

    return (
        <ToolFrame scroll>
            <ChoiceChips<Mode>
                label="方向"
                options={[
                    { value: 'encode', label: '图片 → Base64' },
                    { value: 'decode', label: 'Base64 → 图片' },
                ]}
                value={mode}
                onChange={(next) => {
                    setMode(next);
                    setError('');
                }}
            />
            {mode === 'encode' ? (
                <>
                    <DropZone label="点击或拖入图片" name="选择图片" accept="image/*" onFiles={(files) => void encode(files[0]!)} />
                    {encoded && (
                        <>
                            <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                                原图 {kilobytes(encoded.size, 1)} KB · Base64 长度 {base64.length} · {encoded.type}
                            </p>
                            <ToolRow>
                                <ChoiceChips<Form>
                                    label="输出"
                                    options={[
                                        { value: 'base64', label: '纯 Base64' },
                                        { value: 'dataUrl', label: 'DataURL' },
                                    ]}
                                    value={form}
                                    onChange={setForm}
                                />
                                <CopyButton text={output} onCopy={copy} />
                            </ToolRow>
                            <ToolTextArea label="Base64 输出" value={output} />
                        </>
                    )}
                </>
            ) : (
                <>
                    <ToolTextArea label="粘贴 Base64 或 DataURL" value={text} onChange={setText} />
                    <ToolRow>
                        <PrimaryButton onClick={decode}>解析预览</PrimaryButton>
                        <SecondaryButton
                            disabled={!decoded || !shown}
                            onClick={() => decoded && downloadBlob(decoded.blob, `from-base64.${extensionForType(decoded.type)}`)}
                        >
                            下载图片
                        </SecondaryButton>
                    </ToolRow>
                    {previewUrl && (
                        <img
                            src={previewUrl}
                            alt="解码预览"
                            onLoad={() => setShown(true)}
                            onError={() => {
                                setShown(false);
                                setError('图片无法读取');
                            }}
                            className={shown ? 'max-h-72 max-w-full self-start rounded-zemlo-md object-contain' : 'hidden'}
                        />
                    )}
                </>
            )}
            <ErrorLine text={error} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
