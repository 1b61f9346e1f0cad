import { useEffect } from 'react';
import { usePreviewUrl } from '../kit';
import { dataUrlToBlob } from '../image/dataUrl';

interface Props {
    dataUrl: string;
    size: number;
    /** Accessible name of the picture. */
    name: string;
    fileName: string;
}

/** A QR picture and its "下载 PNG" link (the data URL decoded here, so the link is a blob). */
export function QrFigure({ dataUrl, size, name, fileName }: Props) {
    const [href, show] = usePreviewUrl();
    useEffect(() => show(dataUrlToBlob(dataUrl)), [dataUrl, show]);
    return (
        <figure className="m-0 flex flex-col items-start gap-2">
            <img src={dataUrl} width={size} height={size} alt={name} className="rounded-zemlo-md bg-white" />
            {href && (
                <a href={href} download={fileName} className="zemlo-btn bg-(--zemlo-memo-input-bg) font-medium">
                    下载 PNG
                </a>
            )}
        </figure>
    );
}

/** A warning that does not block: shown in the muted ink, nothing while empty. */
export function WarningLine({ text }: { text: string }) {
    if (text === '') return null;
    return (
        <p role="note" className="m-0 text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">
            ⚠ {text}
        </p>
    );
}
