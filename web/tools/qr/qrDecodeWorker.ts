// Reads QR codes away from the page thread: a big picture's decode and the pixel scan would
// otherwise freeze the page.
import jsQR from 'jsqr';
import type { QrAnswer, QrRequest } from './qrDecode';

const reply = (answer: QrAnswer & { id: number }, transfer: Transferable[] = []) => self.postMessage(answer, { transfer });

async function pixelsOf(blob: Blob): Promise<ImageData | 'unsupported' | 'undecodable'> {
    if (typeof OffscreenCanvas === 'undefined' || typeof createImageBitmap === 'undefined') return 'unsupported';
    let bitmap: ImageBitmap;
    try {
        bitmap = await createImageBitmap(blob);
    } catch {
        return 'undecodable';
    }
    try {
        const ctx = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', { willReadFrequently: true });
        if (!ctx) return 'unsupported';
        ctx.drawImage(bitmap, 0, 0);
        return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
    } finally {
        bitmap.close();
    }
}

self.onmessage = async (event: MessageEvent<QrRequest & { id: number }>) => {
    const { id } = event.data;
    try {
        let image: ImageData | 'unsupported' | 'undecodable';
        if ('blob' in event.data) image = await pixelsOf(event.data.blob);
        else image = new ImageData(new Uint8ClampedArray(event.data.pixels), event.data.width, event.data.height);
        if (typeof image === 'string') {
            reply({ id, status: image });
            return;
        }
        const code = jsQR(image.data, image.width, image.height);
        reply(code ? { id, status: 'found', text: code.data } : { id, status: 'none' });
    } catch (error) {
        reply({ id, status: 'failed', message: error instanceof Error ? error.message : String(error) });
    }
};
