// What the test harness page offers the browser tests on `window.__zemloHarness`; values
// cross into the test as JSON.

export interface HarnessRecord {
    id: string;
    [member: string]: unknown;
}

export interface HarnessOp {
    id: string;
    uid: string;
    entity: string;
    op: string;
    recordId: string;
    payload: Record<string, unknown>;
}

export interface HarnessWork {
    uid: string | null;
    memosTodo: HarnessRecord[];
    memosNote: HarnessRecord[];
    countdowns: HarnessRecord[];
    goals: HarnessRecord[];
    reviews: HarnessRecord[];
    outbox: HarnessOp[];
}

export type HarnessChanges = Record<string, unknown>;

export interface HarnessCatalog {
    categoriesSource: string;
    catalogVersion: string | null;
    nodeCount: number;
    websiteCount: number;
    categoriesLoading: boolean;
}

export interface HarnessApi {
    hydrate(uid: string): void;
    createTodo(uid: string, content: string): HarnessRecord;
    updateTodo(uid: string, id: string, changes: Record<string, unknown>): void;
    deleteTodo(uid: string, id: string): void;
    createNote(uid: string, content: string): HarnessRecord;
    createCountdown(
        uid: string,
        title: string,
        targetDate: string,
        rule?: HarnessChanges,
    ): HarnessRecord;
    updateCountdown(uid: string, id: string, changes: HarnessChanges): void;
    createGoal(uid: string, title: string, keyResults: HarnessChanges[]): HarnessRecord;
    updateGoal(uid: string, id: string, changes: HarnessChanges): void;
    createReview(
        uid: string,
        periodStart: string,
        periodEnd: string,
        content: string,
    ): HarnessRecord;
    updateReview(uid: string, id: string, changes: HarnessChanges): void;
    flush(): Promise<void>;
    /** Settle once the cloud's first page (or list) is merged into the stored work. */
    syncMemos(uid: string, kind: 'todo' | 'note'): Promise<void>;
    syncCountdowns(uid: string): Promise<void>;
    /** Settles once every change so far has had its turn at storage. */
    saved(): Promise<void>;
    work(): HarnessWork;
    /** Settles with the catalogue or the failure's message. */
    fetchCatalog(): Promise<{ ok: true; version: string } | { ok: false; message: string }>;
    loadCatalog(): Promise<{ source: string; version: string } | null>;
    /** Starts the catalogue load; reports the state right after the synchronous part. */
    startCatalog(): HarnessCatalog;
    catalogLoaded(): Promise<HarnessCatalog>;
    /** Renders the texts with bare react-markdown; ms from the start until they are painted. */
    renderMarkdown(texts: string[]): Promise<number>;
}

declare global {
    interface Window {
        __zemloHarness?: HarnessApi;
    }
}
