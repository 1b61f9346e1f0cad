// Locks shared by every page of the origin (Web Locks), so two windows over one storage take
// turns. Where the page has no Web Locks, a lock of this page alone keeps the same order.

type Body<T> = () => T | Promise<T>;

function sharedLocks(): LockManager | null {
    const locks = typeof navigator === 'undefined' ? undefined : navigator.locks;
    return locks && typeof locks.request === 'function' ? locks : null;
}

const localTails = new Map<string, Promise<unknown>>();
const localHeld = new Set<string>();

function withLocalLock<T>(name: string, body: Body<T>): Promise<T> {
    const run = (localTails.get(name) ?? Promise.resolve()).then(async () => {
        localHeld.add(name);
        try {
            return await body();
        } finally {
            localHeld.delete(name);
        }
    });
    const tail = run.catch(() => undefined);
    localTails.set(name, tail);
    void tail.then(() => {
        if (localTails.get(name) === tail) localTails.delete(name);
    });
    return run;
}

/** Runs `body` while holding the lock `name`; callers wait their turn in order. */
export function withLock<T>(name: string, body: Body<T>): Promise<T> {
    const locks = sharedLocks();
    if (locks === null) return withLocalLock(name, body);
    return locks.request(name, () => body()) as Promise<T>;
}

/** Takes the lock `name` and keeps it until the returned function is called. */
export function holdLock(name: string): Promise<() => void> {
    return new Promise((acquired) => {
        void withLock(name, () => new Promise<void>((release) => acquired(release)));
    });
}

/** Names of the locks held right now, by any page of the origin. */
export async function heldLockNames(): Promise<string[]> {
    const locks = sharedLocks();
    if (locks === null) return [...localHeld];
    const { held = [] } = await locks.query();
    return held.map((lock) => lock.name ?? '');
}
