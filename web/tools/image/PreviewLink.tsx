import { useEffect } from 'react';
import { usePreviewUrl } from '../kit';

interface Props {
    blob: Blob;
    fileName: string;
    /** Text of the download link. */
    label: string;
    /** Accessible name of the preview. */
    alt: string;
}

/** A result kept on screen: its preview and a link that saves it; the URL goes with the result. */
export function PreviewLink({ blob, fileName, label, alt }: Props) {
    const [url, show] = usePreviewUrl();
    useEffect(() => show(blob), [blob, show]);
    if (!url) return null;
    return (
        <figure className="m-0 flex flex-col items-start gap-2">
            <a href={url} download={fileName} className="zemlo-btn zemlo-btn-primary">
                {label}
            </a>
            <img src={url} alt={alt} className="max-h-72 max-w-full rounded-zemlo-md object-contain" />
        </figure>
    );
}
