// What the image engine asks and answers, and the desk that does the work: in the worker
// with OffscreenCanvas, on the page with canvas elements.
import { encodeCanvas, renderRecipe, type MakeCanvas, type Output, type Recipe } from './render';

export type EngineRequest =
    | { op: 'load'; blob: Blob }
    | { op: 'render'; recipe: Recipe; output: Output }
    | { op: 'once'; blob: Blob; recipe: Recipe; output: Output };

export type EngineAnswer =
    | { status: 'loaded'; width: number; height: number }
    | { status: 'done'; blob: Blob; width: number; height: number; sourceWidth: number; sourceHeight: number }
    | { status: 'unsupported' | 'undecodable' }
    | { status: 'failed'; message: string };

async function decode(blob: Blob): Promise<ImageBitmap | null> {
    try {
        return await createImageBitmap(blob);
    } catch {
        return null;
    }
}

/** Keeps the one picture a tool works on, decoded once, and draws it as asked. */
export class PictureDesk {
    private kept: ImageBitmap | null = null;

    constructor(private readonly make: MakeCanvas) {}

    async answer(request: EngineRequest): Promise<EngineAnswer> {
        try {
            return await this.work(request);
        } catch (error) {
            return { status: 'failed', message: typeof error === 'string' ? error : error instanceof Error ? error.message : '' };
        }
    }

    dispose(): void {
        this.kept?.close();
        this.kept = null;
    }

    private async work(request: EngineRequest): Promise<EngineAnswer> {
        switch (request.op) {
            case 'load':
                this.dispose();
                this.kept = await decode(request.blob);
                return this.kept ? { status: 'loaded', width: this.kept.width, height: this.kept.height } : { status: 'undecodable' };
            case 'render':
                return this.kept ? this.render(this.kept, request.recipe, request.output) : { status: 'failed', message: '请先选择图片' };
            case 'once': {
                const bitmap = await decode(request.blob);
                if (!bitmap) return { status: 'undecodable' };
                try {
                    return await this.render(bitmap, request.recipe, request.output);
                } finally {
                    bitmap.close();
                }
            }
        }
    }

    private async render(bitmap: ImageBitmap, recipe: Recipe, output: Output): Promise<EngineAnswer> {
        const canvas = renderRecipe(bitmap, recipe, output, this.make);
        const blob = await encodeCanvas(canvas, output);
        return { status: 'done', blob, width: canvas.width, height: canvas.height, sourceWidth: bitmap.width, sourceHeight: bitmap.height };
    }
}
