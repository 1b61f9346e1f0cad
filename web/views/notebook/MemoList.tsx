import { useAuthStore } from '../../core/stores/authStore';
import type { MemoKind } from '../../core/work/types';
import { NotePad } from './NotePad';
import { TodoList } from './TodoList';

export const SIGNED_OUT_MEMO_TEXT = '登录后就能把待办和记事存在云端';

/** The content of the todo and note tabs, for the signed-in user. */
export function MemoList({ kind }: { kind: MemoKind }) {
    const uid = useAuthStore((state) => state.user?.uid ?? null);
    if (uid === null || uid.trim() === '') {
        return (
            <p className="m-0 py-6 text-center text-zemlo-t3 text-(--color-zemlo-memo-ink-muted)">
                {SIGNED_OUT_MEMO_TEXT}
            </p>
        );
    }
    // Another user's drafts and selection never carry over.
    return kind === 'todo' ? <TodoList key={uid} uid={uid} /> : <NotePad key={uid} uid={uid} />;
}
