import type {} from '../../test/fakeShell.browser';

declare global {
    interface Window {
        __zemloCli?: (command: string, args: unknown) => Promise<{ ok: boolean; answer: string }>;
    }
}

export const PLANNER_COMMANDS = [
    'get_memos',
    'create_memo',
    'update_memo',
    'delete_memo',
    'manage_goals',
    'manage_reviews',
    'manage_countdowns',
];

/** Request paths of the planner functions at the fake cloud. */
export const PLANNER_PATH = /^\/(getMemos|createMemo|updateMemo|deleteMemo|manage\w+)$/;

// Runs in the page: the fake shell answers the commands through `window.__zemloCli`, which
// the test exposes (zemlo-cli runs them through the program's dispatcher); a failed run
// rejects with the printed error, as the real shell does.
export function forwardCommands(commands: string[]) {
    for (const command of commands) {
        window.__fakeShell!.handle(command, async (args) => {
            const { ok, answer } = await window.__zemloCli!(command, args);
            if (!ok) throw answer;
            return JSON.parse(answer) as unknown;
        });
    }
}
