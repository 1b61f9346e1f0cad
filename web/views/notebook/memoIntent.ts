import { writeText } from '../../core/storage';
import type { MemoKind } from '../../core/work/types';

/** Where the kind of the memo the user last created is kept, per user. */
export function memoIntentKey(uid: string | null | undefined): string {
    const trimmed = typeof uid === 'string' ? uid.trim() : '';
    return `zemlo.memo.lastIntent.${trimmed === '' ? 'guest' : trimmed}`;
}

export function rememberMemoIntent(uid: string | null | undefined, kind: MemoKind): void {
    writeText(memoIntentKey(uid), kind);
}
