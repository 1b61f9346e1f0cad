import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useToastStore } from '../../core/stores/toastStore';
import type { CalendarCountdown, Memo } from '../../core/work/types';
import { emptyWorkState, useWorkStore, workSaved } from '../../core/work/workStore';
import { idleAsTimers } from '../../test/async';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { plannerCloud } from '../../test/plannerCloud';
import { signIn } from '../../test/signIn';
import { networkErrorText } from '../panel';
import { CalendarTab } from './CalendarTab';

// A Sunday.
const TODAY = new Date(2026, 4, 10, 20, 0, 0);
const work = () => useWorkStore.getState();
const toast = () => useToastStore.getState().text;
const updates = () =>
    work()
        .outbox.filter((op) => op.op === 'update')
        .map((op) => [op.recordId, op.payload]);

let shell: FakeShell;
let cloud: ReturnType<typeof plannerCloud>;

function reminder(id: string, title: string, targetDate: string, extra: Partial<CalendarCountdown> = {}): CalendarCountdown {
    return {
        id,
        uid: 'u1',
        title,
        targetDate,
        category: 'personal',
        recurrence: 'once',
        rule: {},
        notes: '',
        createdAt: '2026-01-01T00:00:00.000Z',
        updatedAt: '2026-01-01T00:00:00.000Z',
        ...extra,
    };
}

function todo(id: string, content: string, dueDate: string | null, isDone = false): Memo {
    return { id, uid: 'u1', content, isDone, dueDate, createdAt: '2026-05-01T00:00:00.000Z' };
}

async function settle(ms = 0) {
    await act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
        await work().flushOutbox();
        await workSaved();
    });
}

async function open(onGoTodo?: () => void) {
    const view = render(<CalendarTab onGoTodo={onGoTodo} />);
    await settle();
    return view;
}

const card = (title: string) => screen.getByRole('region', { name: title });
const reminderRows = () =>
    within(card('提醒事件'))
        .queryAllByRole('listitem')
        .map((row) => row.textContent);
const reminderTitles = () =>
    within(card('提醒事件'))
        .queryAllByRole('listitem')
        .map((row) => row.querySelector('p')?.firstChild?.textContent);
const expand = (title: string) =>
    fireEvent.click(within(card(title)).getByRole('button', { name: /展开/ }));

beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    vi.setSystemTime(TODAY);
    // The tab leaves its cloud work to the page's next idle period.
    idleAsTimers();
    localStorage.clear();
    useWorkStore.setState(emptyWorkState());
    shell = installFakeShell();
    cloud = plannerCloud(shell);
    signIn('u1');
    useToastStore.setState({ text: null });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(async () => {
    shell.uninstall();
    await work().flushOutbox();
    signIn(null);
    vi.useRealTimers();
    vi.restoreAllMocks();
    cleanup();
    vi.unstubAllGlobals();
});

describe('CalendarTab', () => {
    it('shows the signed-out texts and loads nothing', async () => {
        signIn(null);
        await open();
        expect(within(card('提醒事件')).getByText('登录后就能添加提醒事件')).toBeTruthy();
        expect(within(card('待办提醒')).getByText('登录后就能看到今天和近 3 天到期的待办')).toBeTruthy();
        expect(within(card('今天')).getByText('2026-05-10')).toBeTruthy();
        expect(shell.calls).toEqual([]);
    });

    it('syncs reminders and todos together; the toast only when nothing was cached', async () => {
        cloud.offline = true;
        render(<CalendarTab />);
        expect(within(card('提醒事件')).getByRole('status', { name: '加载中' })).toBeTruthy();
        await settle();
        expect(shell.commands().sort()).toEqual(['get_memos', 'manage_countdowns']);
        expect(toast()).toBe(networkErrorText);
        expect(within(card('提醒事件')).getByText('还没有提醒事件。报税、发薪、合同到期都可以加一条。')).toBeTruthy();
    });

    it('keeps quiet when the cache held both', async () => {
        localStorage.setItem('zemlo.work.u1.countdowns', JSON.stringify({ savedAt: 1, items: [reminder('c1', '交房租', '2026-05-20')] }));
        localStorage.setItem('zemlo.work.u1.memos.todo', JSON.stringify({ savedAt: 1, items: [todo('t1', '交报告', '2026-05-11')] }));
        cloud.offline = true;
        render(<CalendarTab />);
        expect(screen.queryByRole('status', { name: '加载中' })).toBeNull();
        await settle();
        expect(toast()).toBeNull();
        expect(reminderRows()).toEqual([expect.stringContaining('交房租')]);
    });

    it('orders reminders by occurrence and rewrites a recurring one’s date once per opening, never a temporary one', async () => {
        localStorage.setItem(
            'zemlo.work.u1.countdowns',
            JSON.stringify({
                savedAt: 1,
                items: [
                    reminder('pay', '发工资', '2026-04-05', { recurrence: 'monthly', rule: { day: 5 }, category: 'work' }),
                    reminder('exam', '体检', '2026-05-09'),
                    reminder('mum', '妈妈生日', '2026-05-10'),
                ],
            }),
        );
        cloud.offline = true;
        const first = await open();
        act(() => {
            work().enqueueCreateCountdown({ uid: 'u1', title: '离线的', targetDate: '2026-01-15', category: 'work', recurrence: 'monthly', rule: { day: 15 } });
        });
        await settle();
        expect(reminderRows()).toEqual([
            '体检个人 · 2026-05-0905-09 · 已过期删除',
            '妈妈生日个人 · 2026-05-1005-10 · 就是今天删除',
            '离线的·待同步工作 · 每月 15 号05-15 · 还有 5 天删除',
            '发工资·待同步工作 · 每月 5 号06-05 · 还有 26 天删除',
        ]);
        expect(updates()).toEqual([['pay', { targetDate: '2026-06-05' }]]);
        first.unmount();

        cloud.offline = false;
        cloud.lists.manage_countdowns = [reminder('pay', '发工资', '2026-06-05', { recurrence: 'monthly', rule: { day: 5 } })];
        const before = shell.calls.length;
        await open();
        const sent = shell.calls.slice(before).filter((c) => c.cmd === 'manage_countdowns' && c.args.action === 'update');
        expect(sent.filter((c) => c.args.id === 'pay').map((c) => c.args.targetDate)).toEqual(['2026-06-05']);
    });

    it('deletes a reminder at once', async () => {
        cloud.lists.manage_countdowns = [reminder('c1', '体检', '2026-05-20')];
        await open();
        fireEvent.click(within(card('提醒事件')).getByRole('button', { name: '删除' }));
        expect(reminderRows()).toEqual([]);
        await settle();
        expect(shell.calls.at(-1)).toEqual({ cmd: 'manage_countdowns', args: { action: 'delete', uid: 'u1', id: 'c1' } });
    });

    it('saves a new reminder through its rule, refusing a range that ends where it starts', async () => {
        await open();
        const reminders = () => card('提醒事件');
        fireEvent.click(within(reminders()).getByRole('button', { name: '添加一条' }));
        const form = () => within(reminders()).getByRole('form', { name: '新提醒' });
        fireEvent.change(within(form()).getByLabelText('名称'), { target: { value: '  周报  ' } });
        fireEvent.click(within(form()).getByRole('button', { name: '工作' }));
        fireEvent.click(within(form()).getByRole('button', { name: '每季' }));
        expect(within(form()).queryByRole('switch')).toBeNull();
        fireEvent.click(within(form()).getByRole('button', { name: '每周' }));
        fireEvent.click(within(form()).getAllByRole('button', { name: '周五' })[0]!);
        fireEvent.click(within(form()).getByRole('switch', { name: '改成区间' }));
        const ends = within(form()).getAllByRole('button', { name: '周五' });
        expect(ends).toHaveLength(2);
        fireEvent.click(ends[1]!);
        fireEvent.submit(form());
        expect(toast()).toBe('区间结束日需不同于开始');
        expect(work().countdowns).toEqual([]);

        fireEvent.click(within(form()).getAllByRole('button', { name: '周一' })[1]!);
        cloud.offline = true;
        fireEvent.submit(form());
        expect(within(reminders()).queryByRole('form')).toBeNull();
        expect(work().outbox.map((op) => op.payload)).toEqual([
            {
                title: '周报',
                targetDate: '2026-05-08',
                category: 'work',
                recurrence: 'weekly',
                rule: { weekday: 5, endWeekday: 1 },
            },
        ]);
        expect(reminderRows()).toEqual(['周报·待同步工作 · 每周五–周一05-08–05-11 · 进行中 · 至 05-11 截止删除']);

        fireEvent.click(within(reminders()).getByRole('button', { name: '添加提醒事件' }));
        expect((within(form()).getByLabelText('名称') as HTMLInputElement).value).toBe('');
        expect(within(form()).getByRole('button', { name: '每周' }).getAttribute('aria-pressed')).toBe('true');
        expect(within(form()).getByRole('switch', { name: '改成区间' })).toBeTruthy();
        fireEvent.submit(form());
        expect(work().countdowns).toHaveLength(1);
    });

    it('finds reminders by title or category label and todos by content', async () => {
        cloud.lists.manage_countdowns = [
            reminder('c1', '季度报税', '2026-05-20', { category: 'work' }),
            reminder('c2', '工作总结', '2026-05-21'),
            reminder('c3', 'abc 会员', '2026-05-22'),
            reminder('c4', '旅行', '2026-05-23', { category: 'travel' }),
        ];
        cloud.lists['memos.todo'] = [todo('t1', 'Call ABC', '2026-05-11'), todo('t2', '买菜', '2026-05-12')];
        await open();
        const search = screen.getByRole('searchbox', { name: '查找提醒或待办' });
        const todos = () => within(card('待办提醒')).queryAllByRole('listitem').map((row) => row.textContent);

        fireEvent.change(search, { target: { value: ' 工作 ' } });
        expect(reminderTitles()).toEqual(['季度报税', '工作总结']);
        fireEvent.change(search, { target: { value: 'ABC' } });
        expect(reminderTitles()).toEqual(['abc 会员']);
        expect(todos()).toEqual([expect.stringContaining('Call ABC')]);
        fireEvent.change(search, { target: { value: '找不到' } });
        expect(within(card('提醒事件')).getByText('没有找到这条提醒，换个词试试')).toBeTruthy();
        expect(within(card('待办提醒')).getByText('没有找到这条待办，换个词试试')).toBeTruthy();
    });

    it('lists open todos due within three days, soonest first, and marks them done', async () => {
        cloud.lists['memos.todo'] = [
            todo('t1', '三天后', '2026-05-13'),
            todo('t2', '明天', '2026-05-11'),
            todo('t3', '四天后', '2026-05-14'),
            todo('t4', '今天', '2026-05-10'),
            todo('t5', '没日期', null),
            todo('t6', '做完了', '2026-05-11', true),
            todo('t7', '昨天', '2026-05-09'),
        ];
        await open();
        const rows = () => within(card('待办提醒')).queryAllByRole('listitem').map((row) => row.textContent);
        expect(rows()).toEqual(['今天05-10 · 今天到期', '明天05-11 · 明天到期', '三天后05-13 · 3 天后到期']);
        fireEvent.click(within(card('待办提醒')).getAllByRole('button', { name: '标为已完成' })[0]!);
        expect(rows()).toHaveLength(2);
        expect(work().outbox.map((op) => [op.recordId, op.payload])).toEqual([['t4', { isDone: true, kind: 'todo' }]]);
    });

    it('draws the first rows of long lists in the tab’s first frame, every row in the next', async () => {
        const many = 40;
        localStorage.setItem(
            'zemlo.work.u1.countdowns',
            JSON.stringify({ savedAt: 1, items: Array.from({ length: many }, (_, i) => reminder(`c${i}`, `提醒 ${i}`, '2026-05-20')) }),
        );
        localStorage.setItem(
            'zemlo.work.u1.memos.todo',
            JSON.stringify({ savedAt: 1, items: Array.from({ length: many }, (_, i) => todo(`t${i}`, `待办 ${i}`, '2026-05-11')) }),
        );
        cloud.offline = true;
        render(<CalendarTab />);
        const counts = () => [card('提醒事件'), card('待办提醒')].map((c) => within(c).queryAllByRole('listitem').length);
        const first = counts();
        expect(first.every((n) => n > 3 && n < many)).toBe(true);
        await settle(50);
        expect(counts()).toEqual([many, many]);
    });

    it('offers the way to the todos when nothing is due', async () => {
        const goTodo = vi.fn();
        await open(goTodo);
        fireEvent.click(within(card('待办提醒')).getByRole('button', { name: '去待办设置到期日' }));
        expect(goTodo).toHaveBeenCalledTimes(1);
    });

    it('renews the world clocks every 30 s and keeps the favourites in the order they were added', async () => {
        vi.setSystemTime(new Date('2026-05-10T12:00:00Z'));
        await open();
        expand('时区对照');
        const cities = () => within(card('时区对照')).getAllByRole('listitem').map((row) => row.textContent);
        expect(cities()).toEqual(['北京05/10周日 20:00', '纽约05/10周日 08:00', '伦敦05/10周日 13:00']);
        await settle(60_000);
        expect(cities()[0]).toBe('北京05/10周日 20:01');
        fireEvent.click(within(card('时区对照')).getByRole('button', { name: '东京' }));
        fireEvent.click(within(card('时区对照')).getByRole('button', { name: '北京' }));
        expect(cities().map((text) => text?.slice(0, 2))).toEqual(['纽约', '伦敦', '东京']);
    });

    it('shows the week and the quarter', async () => {
        await open();
        expand('本周 / 本季');
        expect(card('本周 / 本季').textContent).toContain('ISO 第 19 周 （2026）');
        expect(card('本周 / 本季').textContent).toContain('第 2 季度 · 已过 40 / 91 天');
        expect(within(card('本周 / 本季')).getByRole('progressbar').getAttribute('aria-valuenow')).toBe('44');
    });

    it('in a year without a schedule shows only its note, and the calculator says it counts weekdays', async () => {
        vi.setSystemTime(new Date(2031, 2, 4, 9));
        await open();
        expect(card('节假日').textContent).toBe('节假日2031年安排未收录');
        expand('工作日计算');
        expect(within(card('工作日计算')).getByText('当前年法定安排未收录，工作日仅按周一至周五估算')).toBeTruthy();
    });
});
