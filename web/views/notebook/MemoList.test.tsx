import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useToastStore } from '../../core/stores/toastStore';
import { isTempId } from '../../core/work/ids';
import type { Memo } from '../../core/work/types';
import { emptyWorkState, useWorkStore, workSaved } from '../../core/work/workStore';
import { idleAsTimers } from '../../test/async';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { plannerCloud } from '../../test/plannerCloud';
import { signIn } from '../../test/signIn';
import { networkErrorText } from '../panel';
import { MemoList } from './MemoList';
import { memoIntentKey } from './memoIntent';

const NOW = new Date('2026-05-10T12:00:00.000Z');
const work = () => useWorkStore.getState();
const toast = () => useToastStore.getState().text;
const queued = () => work().outbox.map((op) => [op.op, op.recordId, op.payload]);
const callsOf = (cmd: string) => shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

let shell: FakeShell;
let cloud: ReturnType<typeof plannerCloud>;

function memo(id: string, content: string, hoursAgo: number, extra: Partial<Memo> = {}): Memo {
    const createdAt = new Date(NOW.getTime() - hoursAgo * 3_600_000).toISOString();
    return { id, uid: 'u1', content, isDone: false, dueDate: null, createdAt, updatedAt: createdAt, ...extra };
}

/** Lists the page finds in its storage, as left by an earlier session. */
function cache(kind: 'todo' | 'note', items: Memo[]) {
    localStorage.setItem(`zemlo.work.u1.memos.${kind}`, JSON.stringify({ savedAt: 1, items }));
}

/** Lets timers run, without waiting for the replay (a held create would stop it). */
async function tick(ms = 0) {
    await act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
    });
}

/** Lets timers run and the store's replays and writes settle. */
async function settle(ms = 0) {
    await act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
        await work().flushOutbox();
        await workSaved();
    });
}

async function open(kind: 'todo' | 'note') {
    const view = render(<MemoList kind={kind} />);
    await settle();
    return view;
}

const rows = () => within(screen.getByRole('list', { name: '待办' })).getAllByRole('listitem');
const rowTexts = () => rows().map((row) => within(row).getByRole('textbox', { name: '待办内容' }) as HTMLTextAreaElement).map((box) => box.value);
const pages = () => within(screen.getByRole('navigation', { name: '记事插页' })).queryAllByRole('button').filter((b) => b.textContent !== '更多');
const editor = () => screen.getByRole('textbox', { name: '记事正文' }) as HTMLTextAreaElement;

beforeAll(() => {
    MotionGlobalConfig.skipAnimations = true;
    Element.prototype.scrollIntoView = () => undefined;
});

beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(NOW);
    // A list leaves its cloud work to the page's next idle period.
    idleAsTimers();
    localStorage.clear();
    useWorkStore.setState(emptyWorkState());
    shell = installFakeShell();
    shell.answer('log_user_action', null);
    cloud = plannerCloud(shell);
    signIn('u1');
    useToastStore.setState({ text: null });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(async () => {
    cloud.answerHeldCreates();
    shell.uninstall();
    await work().flushOutbox();
    signIn(null);
    vi.useRealTimers();
    vi.restoreAllMocks();
    cleanup();
    vi.unstubAllGlobals();
});

describe('opening a list', () => {
    it('tells a signed-out user what signing in gives', async () => {
        signIn(null);
        await open('todo');
        expect(screen.getByText('登录后就能把待办和记事存在云端')).toBeTruthy();
        expect(screen.queryByRole('textbox')).toBeNull();
        expect(shell.calls).toEqual([]);
    });

    it('shows "加载中" and, when the first sync fails with nothing cached, the network toast', async () => {
        cloud.offline = true;
        render(<MemoList kind="todo" />);
        expect(screen.getByRole('status', { name: '加载中' })).toBeTruthy();
        await settle();
        expect(toast()).toBe(networkErrorText);
        expect(screen.getByText('还没有待办，在上面写一条')).toBeTruthy();
    });

    it('shows the cache at once and keeps quiet about a failed sync', async () => {
        cache('note', [memo('n1', '读书笔记', 2)]);
        cloud.offline = true;
        render(<MemoList kind="todo" />);
        expect(screen.queryByRole('status', { name: '加载中' })).toBeNull();
        await settle();
        expect(toast()).toBeNull();
        expect(callsOf('get_memos')).toEqual([{ uid: 'u1', offset: 0, kind: 'todo' }]);
    });

    it('lists the cloud’s todos open first, newest first', async () => {
        cloud.lists['memos.todo'] = [
            memo('a', '旧的', 30),
            memo('b', '完成了', 1, { isDone: true }),
            memo('c', '新的', 2),
            memo('d', '时间坏了', 1, { createdAt: 'soon' }),
        ];
        await open('todo');
        expect(rowTexts()).toEqual(['新的', '旧的', '时间坏了', '完成了']);
        expect(within(rows()[0]!).getByText('2小时前')).toBeTruthy();
        expect(within(rows()[1]!).getByText('昨天')).toBeTruthy();
    });
});

describe('a long list', () => {
    it('draws what a window of its height can show in the first frame, every todo in the next', async () => {
        cache('todo', Array.from({ length: 40 }, (_, i) => memo(`m${i}`, `待办 ${i}`, i)));
        work().hydrate('u1');
        cloud.offline = true;
        const drawnFirst: number[] = [];
        for (const height of [600, 1200]) {
            vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(height);
            const view = render(<MemoList kind="todo" />);
            drawnFirst.push(rows().length);
            await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
            await tick();
            expect(rows()).toHaveLength(40);
            view.unmount();
        }
        expect(drawnFirst[0]).toBeGreaterThan(3);
        expect(drawnFirst[1]).toBeGreaterThan(drawnFirst[0]!);
        expect(drawnFirst[1]).toBeLessThan(40);
    });
});

describe('todos', () => {
    const composer = () => screen.getByRole('textbox', { name: '新待办' }) as HTMLTextAreaElement;

    it('saves with Enter, not with Shift+Enter or while composing; the new todo leads, unsynced, "刚刚"', async () => {
        cloud.lists['memos.todo'] = [memo('a', '旧的', 3)];
        await open('todo');
        cloud.offline = true;
        expect(screen.getByRole('button', { name: '保存' }).hasAttribute('disabled')).toBe(true);
        fireEvent.keyDown(composer(), { key: 'Enter' });
        expect(toast()).toBe('内容不能为空');

        fireEvent.change(composer(), { target: { value: '  买牛奶  ' } });
        fireEvent.keyDown(composer(), { key: 'Enter', shiftKey: true });
        fireEvent.keyDown(composer(), { key: 'Enter', isComposing: true });
        expect(work().memosTodo).toHaveLength(1);
        fireEvent.change(screen.getByLabelText('到期日'), { target: { value: '2026-05-12' } });
        fireEvent.keyDown(composer(), { key: 'Enter' });
        await settle();

        expect(composer().value).toBe('');
        expect((screen.getByLabelText('到期日') as HTMLInputElement).value).toBe('');
        expect(rowTexts()).toEqual(['买牛奶', '旧的']);
        const first = rows()[0]!;
        expect(first.textContent).toContain('刚刚·待同步');
        expect(first.textContent).toContain('05-12');
        const created = work().memosTodo[0]!;
        expect(isTempId(created.id)).toBe(true);
        expect(queued()).toEqual([
            ['create', created.id, { content: '买牛奶', intentType: 'todo', dueDate: '2026-05-12', goalId: null, kind: 'todo' }],
        ]);
        expect(localStorage.getItem(memoIntentKey('u1'))).toBe('todo');
        expect(callsOf('log_user_action')).toEqual([
            { uid: 'u1', action: 'create_memo', target: created.id, metadata: {} },
        ]);
    });

    it('moves a todo marked done below the open ones and back by its creation time', async () => {
        cloud.lists['memos.todo'] = [memo('a', '一', 1), memo('b', '二', 2), memo('c', '三', 3)];
        await open('todo');
        fireEvent.click(within(rows()[0]!).getByRole('button', { name: '标为已完成' }));
        expect(rowTexts()).toEqual(['二', '三', '一']);
        expect(within(rows()[2]!).getByRole('button', { name: '标为未完成' })).toBeTruthy();
        fireEvent.click(within(rows()[2]!).getByRole('button', { name: '标为未完成' }));
        expect(rowTexts()).toEqual(['一', '二', '三']);
        await settle();
        expect(callsOf('update_memo').map((args) => [args.id, args.isDone])).toEqual([
            ['a', true],
            ['a', false],
        ]);
    });

    it('saves an edited box on leaving it; no change, trailing blanks and blank text write nothing', async () => {
        cloud.lists['memos.todo'] = [memo('a', '交报告', 1)];
        await open('todo');
        cloud.offline = true;
        const box = () => within(rows()[0]!).getByRole('textbox', { name: '待办内容' }) as HTMLTextAreaElement;

        fireEvent.blur(box());
        fireEvent.change(box(), { target: { value: '交报告  \n ' } });
        fireEvent.blur(box());
        expect([work().outbox, toast()]).toEqual([[], null]);

        fireEvent.change(box(), { target: { value: '   ' } });
        fireEvent.blur(box());
        expect(toast()).toBe('内容不能为空');
        expect(box().value).toBe('交报告');
        expect(work().outbox).toEqual([]);

        fireEvent.change(box(), { target: { value: '交季度报告\n附表 ' } });
        fireEvent.blur(box());
        expect(toast()).toBe('已保存');
        expect(queued()).toEqual([['update', 'a', { content: '交季度报告\n附表', kind: 'todo' }]]);
        expect(box().rows).toBe(2);
    });

    it('edits the due date: cleared writes null, an unchanged leave still writes, Escape writes nothing', async () => {
        cloud.lists['memos.todo'] = [memo('a', '交报告', 1, { dueDate: '2026-05-12' })];
        await open('todo');
        cloud.offline = true;
        const row = () => rows()[0]!;

        fireEvent.click(within(row()).getByRole('button', { name: '05-12' }));
        const field = () => within(row()).getByLabelText('到期日') as HTMLInputElement;
        expect(document.activeElement).toBe(field());
        expect(field().value).toBe('2026-05-12');
        fireEvent.keyDown(field(), { key: 'Escape' });
        expect(within(row()).queryByLabelText('到期日')).toBeNull();

        fireEvent.click(within(row()).getByRole('button', { name: '05-12' }));
        fireEvent.blur(field());
        fireEvent.click(within(row()).getByRole('button', { name: '05-12' }));
        fireEvent.change(field(), { target: { value: '' } });
        fireEvent.keyDown(field(), { key: 'Enter' });
        expect(queued().map(([, , payload]) => payload)).toEqual([
            { dueDate: '2026-05-12', kind: 'todo' },
            { dueDate: null, kind: 'todo' },
        ]);
        expect(within(row()).getByRole('button', { name: '设期' })).toBeTruthy();
    });

    it('deletes at once', async () => {
        cloud.lists['memos.todo'] = [memo('a', '一', 1), memo('b', '二', 2)];
        await open('todo');
        fireEvent.click(within(rows()[0]!).getByRole('button', { name: '删除' }));
        expect(rowTexts()).toEqual(['二']);
        await settle();
        expect(callsOf('delete_memo')).toEqual([{ id: 'a', uid: 'u1' }]);
    });

    it('pages on from the number of todos the cloud knows, not counting those made offline', async () => {
        cloud.lists['memos.todo'] = [memo('a', '一', 1), memo('b', '二', 2)];
        cloud.hasMore = true;
        await open('todo');
        cloud.offline = true;
        fireEvent.change(screen.getByRole('textbox', { name: '新待办' }), { target: { value: '离线写的' } });
        fireEvent.click(screen.getByRole('button', { name: '保存' }));
        fireEvent.click(screen.getByRole('button', { name: '加载更多' }));
        expect(screen.getByRole('button', { name: '加载中…' }).hasAttribute('disabled')).toBe(true);
        await settle();
        expect(callsOf('get_memos').at(-1)).toEqual({ uid: 'u1', offset: 2, kind: 'todo' });
        expect(toast()).toBe(networkErrorText);
        expect(screen.getByRole('button', { name: '加载更多' })).toBeTruthy();
    });

    it('focuses the highlighted todo’s box with Enter', async () => {
        cloud.lists['memos.todo'] = [memo('a', '一', 1), memo('b', '二', 2)];
        await open('todo');
        act(() => {
            fireEvent.keyDown(window, { key: 'ArrowDown' });
        });
        act(() => {
            fireEvent.keyDown(window, { key: 'Enter' });
        });
        expect((document.activeElement as HTMLTextAreaElement).value).toBe('二');
    });
});

describe('notes', () => {
    it('"新建" on an empty notepad selects the new page with its text selected; typing is saved 450 ms later', async () => {
        await open('note');
        expect(screen.getByText('还没有记事，点「新建」开一页')).toBeTruthy();
        expect(screen.getByRole('button', { name: '删除' }).hasAttribute('disabled')).toBe(true);
        cloud.offline = true;

        fireEvent.click(screen.getByRole('button', { name: '新建' }));
        expect(pages().map((b) => [b.textContent, b.getAttribute('aria-current')])).toEqual([['新记事·待同步', 'page']]);
        await settle(40);
        expect(document.activeElement).toBe(editor());
        expect([editor().selectionStart, editor().selectionEnd]).toEqual([0, 3]);
        expect(localStorage.getItem(memoIntentKey('u1'))).toBe('note');

        fireEvent.change(editor(), { target: { value: 'abc' } });
        await settle(449);
        expect(work().outbox.map((op) => op.op)).toEqual(['create']);
        await settle(1);
        expect(queued().slice(1)).toEqual([['update', work().memosNote[0]!.id, { content: 'abc', kind: 'note' }]]);
        expect(pages()[0]!.textContent).toBe('abc·待同步');
    });

    it('never saves blank text, and saves only the last of quick changes', async () => {
        cloud.lists['memos.note'] = [memo('n1', '周会', 1)];
        await open('note');
        cloud.offline = true;
        fireEvent.change(editor(), { target: { value: '  \n' } });
        await settle(450);
        expect(work().outbox).toEqual([]);
        expect(pages()[0]!.textContent).toBe('未命名');
        fireEvent.change(editor(), { target: { value: '周会 1' } });
        await settle(300);
        fireEvent.change(editor(), { target: { value: '周会 12' } });
        await settle(450);
        expect(queued()).toEqual([['update', 'n1', { content: '周会 12', kind: 'note' }]]);
    });

    it('asks before deleting; the next older page is selected, then the one before, then none', async () => {
        cloud.lists['memos.note'] = [memo('n1', '新', 1), memo('n2', '中', 2), memo('n3', '旧', 3)];
        await open('note');
        fireEvent.click(pages()[1]!);
        fireEvent.click(screen.getByRole('button', { name: '删除' }));
        expect(screen.getByText('要删除这一页？')).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: '取消' }));
        expect(screen.queryByText('要删除这一页？')).toBeNull();

        const removeSelected = () => {
            fireEvent.click(screen.getByRole('button', { name: '删除' }));
            fireEvent.click(screen.getByRole('button', { name: '删除' }));
        };
        removeSelected();
        expect(editor().value).toBe('旧');
        removeSelected();
        expect(editor().value).toBe('新');
        removeSelected();
        expect(screen.queryByRole('textbox', { name: '记事正文' })).toBeNull();
        expect(screen.getByRole('button', { name: '删除' }).hasAttribute('disabled')).toBe(true);
        await settle();
        expect(callsOf('delete_memo').map((args) => args.id)).toEqual(['n2', 'n3', 'n1']);
    });

    it('falls to the newest page when the selected one goes elsewhere, and drops a pending confirmation', async () => {
        cloud.lists['memos.note'] = [memo('n1', '新', 1), memo('n2', '旧', 2)];
        await open('note');
        fireEvent.click(pages()[1]!);
        fireEvent.click(screen.getByRole('button', { name: '删除' }));
        act(() => work().enqueueDeleteMemo('u1', 'note', 'n2'));
        expect(editor().value).toBe('新');
        expect(screen.queryByText('要删除这一页？')).toBeNull();
    });

    it('pages on with "更多" from the cloud-known count', async () => {
        cloud.lists['memos.note'] = [memo('n1', '一', 1)];
        cloud.hasMore = true;
        await open('note');
        fireEvent.click(screen.getByRole('button', { name: '更多' }));
        await settle();
        expect(callsOf('get_memos').at(-1)).toEqual({ uid: 'u1', offset: 1, kind: 'note' });
    });
});

describe('a create answered while the user types', () => {
    it('keeps the new note’s text, selection and focus; the autosave names the server id once', async () => {
        cloud.lists['memos.note'] = [memo('n1', '旧的', 5)];
        await open('note');
        cloud.holdCreates = true;
        fireEvent.click(screen.getByRole('button', { name: '新建' }));
        await tick(40);
        const box = editor();
        fireEvent.change(box, { target: { value: '会议纪要' } });
        box.setSelectionRange(2, 2);

        cloud.answerHeldCreates();
        await settle();
        expect(work().memosNote.map((n) => n.id)).toEqual(['m1', 'n1']);
        expect(editor()).toBe(box);
        expect(document.activeElement).toBe(box);
        expect([box.value, box.selectionStart]).toEqual(['会议纪要', 2]);
        expect(pages()[0]!.getAttribute('aria-current')).toBe('page');

        await settle(450);
        expect(callsOf('update_memo')).toEqual([{ id: 'm1', uid: 'u1', content: '会议纪要' }]);
    });

    it('keeps a todo box being edited, and its leave writes one update under the server id', async () => {
        await open('todo');
        cloud.holdCreates = true;
        fireEvent.change(screen.getByRole('textbox', { name: '新待办' }), { target: { value: '买牛奶' } });
        fireEvent.click(screen.getByRole('button', { name: '保存' }));
        const box = within(rows()[0]!).getByRole('textbox', { name: '待办内容' }) as HTMLTextAreaElement;
        box.focus();
        fireEvent.change(box, { target: { value: '买燕麦奶' } });

        cloud.answerHeldCreates();
        await settle();
        expect(work().memosTodo[0]!.id).toBe('m1');
        expect(within(rows()[0]!).getByRole('textbox', { name: '待办内容' })).toBe(box);
        expect([document.activeElement, box.value]).toEqual([box, '买燕麦奶']);

        fireEvent.blur(box);
        await settle();
        expect(callsOf('update_memo')).toEqual([{ id: 'm1', uid: 'u1', content: '买燕麦奶' }]);
    });
});

describe('leaving the list', () => {
    it('writes a pending autosave and a changed todo box at once', async () => {
        cloud.lists['memos.note'] = [memo('n1', '周会', 1)];
        const notes = await open('note');
        cloud.offline = true;
        fireEvent.change(editor(), { target: { value: '周会纪要' } });
        notes.unmount();
        expect(queued()).toEqual([['update', 'n1', { content: '周会纪要', kind: 'note' }]]);

        cloud.lists['memos.todo'] = [memo('a', '交报告', 1), memo('b', '订会议室', 2)];
        cloud.offline = false;
        const todos = await open('todo');
        cloud.offline = true;
        fireEvent.change(within(rows()[0]!).getByRole('textbox', { name: '待办内容' }), { target: { value: '交季度报告' } });
        fireEvent.change(within(rows()[1]!).getByRole('textbox', { name: '待办内容' }), { target: { value: '订会议室' } });
        todos.unmount();
        expect(queued()).toEqual([['update', 'a', { content: '交季度报告', kind: 'todo' }]]);
    });
});
