// localStorage reaches other pages a little after a lock does: a page taking the lock just
// after another page wrote can still read the old values (Chromium does) and would write
// over them. So each stored write of a user's work gets a number, stored beside the work
// and in IndexedDB, whose reads see every write committed before them in every page; under
// the lock a page reads the work once its own copy has caught up with that number.

const DB_NAME = 'zemlo-work';
const STORE = 'revisions';
// IndexedDB that does not answer must not hold up the work: the page then goes on as if
// it had none.
const ANSWER_MS = 1_000;

let opening: Promise<IDBDatabase | null> | null = null;

function withinTime<T>(work: Promise<T>, fallback: T): Promise<T> {
    return new Promise((resolve) => {
        const timer = setTimeout(() => resolve(fallback), ANSWER_MS);
        void work.then((value) => {
            clearTimeout(timer);
            resolve(value);
        });
    });
}

function database(): Promise<IDBDatabase | null> {
    opening ??= withinTime(
        new Promise<IDBDatabase | null>((resolve) => {
            try {
                const request = indexedDB.open(DB_NAME, 1);
                request.onupgradeneeded = () => request.result.createObjectStore(STORE);
                request.onsuccess = () => resolve(request.result);
                request.onerror = () => resolve(null);
            } catch {
                resolve(null);
            }
        }),
        null,
    );
    return opening;
}

function hasIndexedDb(): boolean {
    try {
        return typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch {
        return false;
    }
}

/** The number of the latest write of the work under `key`, or null without IndexedDB. */
export async function latestRevision(key: string): Promise<number | null> {
    if (!hasIndexedDb()) return null;
    const db = await database();
    if (db === null) return null;
    return withinTime(
        new Promise<number | null>((resolve) => {
            try {
                const request = db.transaction(STORE).objectStore(STORE).get(key);
                request.onsuccess = () =>
                    resolve(typeof request.result === 'number' ? request.result : 0);
                request.onerror = () => resolve(null);
            } catch {
                resolve(null);
            }
        }),
        null,
    );
}

/** Records `revision` as the latest write under `key`; settles once it is committed. */
export async function publishRevision(key: string, revision: number): Promise<void> {
    if (!hasIndexedDb()) return;
    const db = await database();
    if (db === null) return;
    await withinTime(
        new Promise<void>((resolve) => {
            try {
                const transaction = db.transaction(STORE, 'readwrite');
                transaction.objectStore(STORE).put(revision, key);
                transaction.oncomplete = () => resolve();
                transaction.onerror = () => resolve();
                transaction.onabort = () => resolve();
            } catch {
                resolve();
            }
        }),
        undefined,
    );
}

/**
 * Settles true once `caughtUp` holds, re-checked at each storage event, or with its value
 * after `ms` when the events do not bring it there.
 */
export function storageCatchesUp(caughtUp: () => boolean, ms: number): Promise<boolean> {
    if (caughtUp() || typeof window === 'undefined') return Promise.resolve(caughtUp());
    return new Promise((resolve) => {
        const finish = () => {
            window.removeEventListener('storage', onStorage);
            clearTimeout(timer);
            resolve(caughtUp());
        };
        const onStorage = () => {
            if (caughtUp()) finish();
        };
        window.addEventListener('storage', onStorage);
        const timer = setTimeout(finish, ms);
    });
}
