import { fail, ok, type ToolResult } from '../kit/types';
import { WorkerClient, type WorkerPort } from '../kit/workerClient';

export type QrRequest = { blob: Blob } | { pixels: ArrayBuffer; width: number; height: number };
export type QrAnswer =
    | { status: 'found'; text: string }
    | { status: 'none' | 'unsupported' | 'undecodable' }
    | { status: 'failed'; message: string };

export const NO_QR = '这张图里没认出二维码';
export const UNREADABLE = '图片无法读取';

const startWorker = (): WorkerPort =>
    new Worker(new URL('./qrDecodeWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerPort;

// Where the worker cannot draw, the page decodes and draws and the worker only scans.
async function pagePixels(file: Blob): Promise<ImageData | null> {
    let bitmap: ImageBitmap;
    try {
        bitmap = await createImageBitmap(file);
    } catch {
        return null;
    }
    try {
        const canvas = document.createElement('canvas');
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        const ctx = canvas.getContext('2d', { willReadFrequently: true });
        if (!ctx) throw '无法读取画布';
        ctx.drawImage(bitmap, 0, 0);
        return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
    } finally {
        bitmap.close();
    }
}

/** Reads the QR code of picture files in a module worker, one worker per decoder. */
export class QrDecoder {
    private client = new WorkerClient<QrRequest, QrAnswer>(startWorker, '识别失败');

    async decode(file: Blob): Promise<ToolResult<{ text: string }>> {
        let answer = await this.client.request({ blob: file });
        if (answer.status === 'unsupported') {
            const image = await pagePixels(file);
            if (!image) return fail(UNREADABLE);
            const pixels = image.data.buffer as ArrayBuffer;
            answer = await this.client.request({ pixels, width: image.width, height: image.height }, [pixels]);
        }
        switch (answer.status) {
            case 'found':
                return ok({ text: answer.text });
            case 'none':
                return fail(NO_QR);
            case 'undecodable':
                return fail(UNREADABLE);
            case 'failed':
                return fail(answer.message || '识别失败');
            default:
                return fail('识别失败');
        }
    }

    dispose(): void {
        this.client.dispose();
    }
}
