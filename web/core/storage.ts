// Browser storage that never throws: storage may be missing (sandboxed frames), full or
// failing, and every value read back may be missing or not what was written.
function local(): Storage | null {
    try {
        return typeof window === 'undefined' ? null : (window.localStorage ?? null);
    } catch {
        return null;
    }
}

export function readText(key: string): string | null {
    try {
        return local()?.getItem(key) ?? null;
    } catch {
        return null;
    }
}

/** The parsed value, or undefined when the key is missing or its text is not JSON. */
export function readJson(key: string): unknown {
    const text = readText(key);
    if (text === null) return undefined;
    try {
        return JSON.parse(text) as unknown;
    } catch {
        return undefined;
    }
}

/** Whether the value was stored; a full or refusing storage never throws here. */
export function writeText(key: string, value: string): boolean {
    const storage = local();
    if (storage === null) return false;
    try {
        storage.setItem(key, value);
        return true;
    } catch {
        return false;
    }
}

/** The stored keys that begin with `prefix`; none when storage cannot be read. */
export function keysStartingWith(prefix: string): string[] {
    const storage = local();
    const keys: string[] = [];
    try {
        for (let i = 0; storage !== null && i < storage.length; i++) {
            const key = storage.key(i);
            if (key?.startsWith(prefix)) keys.push(key);
        }
    } catch {
        // what was read so far is all there is
    }
    return keys;
}

export function removeKey(key: string): boolean {
    const storage = local();
    if (storage === null) return false;
    try {
        storage.removeItem(key);
        return true;
    } catch {
        return false;
    }
}

export function writeJson(key: string, value: unknown): boolean {
    let text: string;
    try {
        text = JSON.stringify(value);
    } catch {
        return false;
    }
    return writeText(key, text);
}

export function isRecord(value: unknown): value is Record<string, unknown> {
    return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Per-user keys end in the trimmed uid, or "guest" when nobody is signed in. */
export function storageOwner(uid: string | null | undefined): string {
    const trimmed = typeof uid === 'string' ? uid.trim() : '';
    return trimmed === '' ? 'guest' : trimmed;
}
