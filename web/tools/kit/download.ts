import { useCallback, useEffect, useRef, useState } from 'react';

/** Saves the blob under the file name; the object URL lives only for the click. */
export function downloadBlob(blob: Blob, fileName: string): void {
    const url = URL.createObjectURL(blob);
    try {
        const link = document.createElement('a');
        link.href = url;
        link.download = fileName;
        link.rel = 'noopener';
        link.style.display = 'none';
        document.body.append(link);
        link.click();
        link.remove();
    } finally {
        URL.revokeObjectURL(url);
    }
}

export function downloadBytes(
    bytes: Uint8Array | ArrayBuffer,
    fileName: string,
    type = 'application/octet-stream',
): void {
    downloadBlob(new Blob([bytes as BlobPart], { type }), fileName);
}

export function downloadText(text: string, fileName: string, type = 'text/plain;charset=utf-8'): void {
    downloadBlob(new Blob([text], { type }), fileName);
}

/** The canvas encoded in the given type; rejects with a plain text when the encoder gives nothing. */
export function canvasToBlob(canvas: HTMLCanvasElement, type: string, quality?: number): Promise<Blob> {
    return new Promise((resolve, reject) => {
        canvas.toBlob(
            (blob) => (blob ? resolve(blob) : reject('图片编码失败')),
            type,
            quality,
        );
    });
}

export async function downloadCanvas(
    canvas: HTMLCanvasElement,
    fileName: string,
    type: string,
    quality?: number,
): Promise<void> {
    downloadBlob(await canvasToBlob(canvas, type, quality), fileName);
}

/**
 * One preview kept on screen: showing a new blob (or null) revokes the previous URL, and the
 * last one is revoked when the tool closes.
 */
export function usePreviewUrl(): [string | null, (blob: Blob | null) => void] {
    const [url, setUrl] = useState<string | null>(null);
    const current = useRef<string | null>(null);
    const show = useCallback((blob: Blob | null) => {
        if (current.current) URL.revokeObjectURL(current.current);
        current.current = blob ? URL.createObjectURL(blob) : null;
        setUrl(current.current);
    }, []);
    useEffect(
        () => () => {
            if (current.current) URL.revokeObjectURL(current.current);
            current.current = null;
        },
        [],
    );
    return [url, show];
}

export interface ObjectUrls {
    create(blob: Blob): string;
    revoke(url: string): void;
    revokeAll(): void;
}

/** Many previews (a list of pictures): each revoked on removal, all when the tool closes. */
export function useObjectUrls(): ObjectUrls {
    const urls = useRef(new Set<string>());
    const [api] = useState<ObjectUrls>(() => ({
        create(blob) {
            const url = URL.createObjectURL(blob);
            urls.current.add(url);
            return url;
        },
        revoke(url) {
            if (urls.current.delete(url)) URL.revokeObjectURL(url);
        },
        revokeAll() {
            for (const url of urls.current) URL.revokeObjectURL(url);
            urls.current.clear();
        },
    }));
    useEffect(() => () => api.revokeAll(), [api]);
    return api;
}
