/**
 * Runs one job at a time; a job asked for while one runs waits, and a newer one replaces it, so
 * the latest settings always run next and nothing piles up.
 */
export class LatestOnly<T> {
    private running = false;
    private waiting: (() => Promise<T>) | null = null;

    constructor(private readonly onResult: (result: T) => void, private readonly onError: (reason: unknown) => void) {}

    run(job: () => Promise<T>): void {
        if (this.running) {
            this.waiting = job;
            return;
        }
        void this.start(job);
    }

    /** Forgets the waiting job; a running one still reports. */
    clear(): void {
        this.waiting = null;
    }

    private async start(job: () => Promise<T>): Promise<void> {
        this.running = true;
        try {
            this.onResult(await job());
        } catch (reason) {
            this.onError(reason);
        } finally {
            this.running = false;
            const next = this.waiting;
            this.waiting = null;
            if (next) void this.start(next);
        }
    }
}
