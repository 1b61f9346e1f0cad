// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { TimedWorker } from './timedWorker';
import { WorkerClient, type WorkerPort } from './workerClient';

// A worker that keeps what it is sent; the test answers or fails it.
class FakeWorker implements WorkerPort {
    static made: FakeWorker[] = [];
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: ((event: ErrorEvent) => void) | null = null;
    received: { id: number; n: number }[] = [];
    terminated = false;
    constructor() {
        FakeWorker.made.push(this);
    }
    postMessage(message: { id: number; n: number }) {
        this.received.push(message);
    }
    terminate() {
        this.terminated = true;
    }
    answer(id: number, n: number) {
        this.onmessage?.({ data: { id, n } } as MessageEvent);
    }
}

const start = () => new FakeWorker();

describe('WorkerClient', () => {
    it('answers each request by its id from one worker, and starts a fresh one after a failure', async () => {
        FakeWorker.made = [];
        const client = new WorkerClient<{ n: number }, { n: number }>(start, '处理失败');
        const first = client.request({ n: 1 });
        const second = client.request({ n: 2 });
        const worker = FakeWorker.made[0]!;
        worker.answer(worker.received[1]!.id, 20);
        worker.answer(worker.received[0]!.id, 10);
        await expect(first).resolves.toMatchObject({ n: 10 });
        await expect(second).resolves.toMatchObject({ n: 20 });

        const lost = client.request({ n: 3 });
        worker.onerror?.({} as ErrorEvent);
        await expect(lost).rejects.toBe('处理失败');
        expect(worker.terminated).toBe(true);
        const again = client.request({ n: 4 });
        expect(FakeWorker.made).toHaveLength(2);
        FakeWorker.made[1]!.answer(FakeWorker.made[1]!.received[0]!.id, 40);
        await expect(again).resolves.toMatchObject({ n: 40 });
    });

    it('refuses every request after dispose and starts no worker again', async () => {
        FakeWorker.made = [];
        const client = new WorkerClient<{ n: number }, { n: number }>(start, '识别失败');
        const pending = client.request({ n: 1 });
        client.dispose();
        await expect(pending).rejects.toBe('识别失败');
        expect(FakeWorker.made[0]!.terminated).toBe(true);
        await expect(client.request({ n: 2 })).rejects.toBe('识别失败');
        expect(FakeWorker.made).toHaveLength(1);
    });
});

describe('TimedWorker', () => {
    it('drops every run after dispose and starts no worker again', async () => {
        FakeWorker.made = [];
        const runner = new TimedWorker<{ n: number }, { n: number }>(start, 1_000);
        const pending = runner.run({ n: 1 });
        runner.dispose();
        await expect(pending).resolves.toEqual({ status: 'dropped' });
        await expect(runner.run({ n: 2 })).resolves.toEqual({ status: 'dropped' });
        expect(FakeWorker.made).toHaveLength(1);
    });
});
