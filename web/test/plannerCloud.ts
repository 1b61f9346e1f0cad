import type { FakeShell } from './fakeShell';

/**
 * A planner service behind the fake shell: creates hand out ids m1, c2, g3 …, writes
 * succeed, lists answer what `lists` holds. While `offline` every command rejects. While
 * `holdCreates` a create waits for `answerHeldCreates()`.
 */
export function plannerCloud(shell: FakeShell) {
    const held: (() => void)[] = [];
    const state = {
        offline: false,
        lists: {} as Record<string, unknown[]>,
        hasMore: false,
        holdCreates: false,
        /** Stops holding: the creates held so far are answered in the order they came. */
        answerHeldCreates() {
            state.holdCreates = false;
            for (const answer of held.splice(0)) answer();
        },
    };
    let next = 1;
    const guard = <T>(answer: () => T) => {
        if (state.offline) return Promise.reject('网络错误');
        return answer();
    };
    const created = <T>(answer: () => T): Promise<T> | T => {
        if (!state.holdCreates) return answer();
        return new Promise((resolve) => held.push(() => resolve(answer())));
    };
    shell.handle('create_memo', (args) =>
        guard(() =>
            created(() => ({ memo: { id: `m${next++}`, content: args.content }, deduped: false })),
        ),
    );
    shell.handle('update_memo', () => guard(() => ({ memo: {}, deduped: false })));
    shell.handle('delete_memo', () => guard(() => ({ ok: true })));
    shell.handle('get_memos', (args) =>
        guard(() => ({
            items: state.lists[`memos.${String(args.kind)}`] ?? [],
            hasMore: state.hasMore,
        })),
    );
    for (const [cmd, prefix] of [
        ['manage_countdowns', 'c'],
        ['manage_goals', 'g'],
        ['manage_reviews', 'r'],
    ] as const) {
        shell.handle(cmd, (args) =>
            guard(() => {
                if (args.action === 'list') return { items: state.lists[cmd] ?? [] };
                if (args.action === 'create') {
                    return created(() => ({ item: { id: `${prefix}${next++}` } }));
                }
                if (args.action === 'delete') return { ok: true };
                return { item: { id: args.id } };
            }),
        );
    }
    return state;
}
