const TEMP_PREFIX = 'tmp_';

/** An id for a record or an operation that the native side has not seen yet. */
export function newTempId(): string {
    const uuid =
        typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
            ? crypto.randomUUID()
            : `${Date.now()}_${Math.random().toString(16).slice(2)}`;
    return `${TEMP_PREFIX}${uuid}`;
}

export function isTempId(id: string): boolean {
    return id.startsWith(TEMP_PREFIX);
}
