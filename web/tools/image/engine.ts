import { WorkerClient, type WorkerPort } from '../kit/workerClient';
import { PictureDesk, type EngineAnswer, type EngineRequest } from './desk';
import type { Output, Recipe } from './render';

export interface Rendered {
    blob: Blob;
    width: number;
    height: number;
    sourceWidth: number;
    sourceHeight: number;
}

/** The picture could not be decoded; each tool words this its own way. */
export const UNDECODABLE = Symbol('undecodable');

export type EngineFailure = typeof UNDECODABLE | string;

const startWorker = (): WorkerPort =>
    new Worker(new URL('./imageWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerPort;

const makePageCanvas = (width: number, height: number) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas;
};

/**
 * Decodes, draws and encodes a tool's pictures in a worker, or on the page where a worker cannot
 * draw (no OffscreenCanvas there). Failures reject with a message or `UNDECODABLE`.
 */
export class ImageEngine {
    private client = new WorkerClient<EngineRequest, EngineAnswer>(startWorker, '处理失败');
    private page: PictureDesk | null = null;
    private loaded: Blob | null = null;

    /** Decodes the tool's picture and keeps it for `render`. */
    async load(blob: Blob): Promise<{ width: number; height: number }> {
        this.loaded = blob;
        const answer = await this.ask({ op: 'load', blob });
        if (answer.status !== 'loaded') throw failure(answer);
        return { width: answer.width, height: answer.height };
    }

    async render(recipe: Recipe, output: Output): Promise<Rendered> {
        return done(await this.ask({ op: 'render', recipe, output }));
    }

    /** Decodes, draws and encodes one picture without keeping it. */
    async once(blob: Blob, recipe: Recipe, output: Output): Promise<Rendered> {
        return done(await this.ask({ op: 'once', blob, recipe, output }));
    }

    dispose(): void {
        this.client.dispose();
        this.page?.dispose();
        this.page = null;
    }

    private async ask(request: EngineRequest): Promise<EngineAnswer> {
        if (!this.page) {
            const answer = typeof Worker === 'undefined' ? ({ status: 'unsupported' } as const) : await this.client.request(request);
            if (answer.status !== 'unsupported') return answer;
            this.client.dispose();
            this.page = new PictureDesk(makePageCanvas);
            // the picture the worker was to keep is decoded on the page instead
            if (request.op === 'render' && this.loaded) await this.page.answer({ op: 'load', blob: this.loaded });
        }
        return this.page.answer(request);
    }
}

function failure(answer: EngineAnswer): EngineFailure {
    if (answer.status === 'undecodable') return UNDECODABLE;
    if (answer.status === 'failed') return answer.message || '处理失败';
    return '处理失败';
}

function done(answer: EngineAnswer): Rendered {
    if (answer.status !== 'done') throw failure(answer);
    return answer;
}
