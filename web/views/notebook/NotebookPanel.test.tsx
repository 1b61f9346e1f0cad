import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { Profiler } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createKeyRouter } from '../../core/focus/keyRouting';
import { setKeyWindow } from '../../core/focus/keyWindow';
import { rehearse } from '../../core/loadable';
import { useUiStore } from '../../core/stores/uiStore';
import { PANEL_COLOR_EVENT } from '../../core/theme/preferences';
import { emptyWorkState, useWorkStore, workSaved } from '../../core/work/workStore';
import { idleAsTimers } from '../../test/async';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { plannerCloud } from '../../test/plannerCloud';
import { signIn } from '../../test/signIn';
import NotebookPanel from './NotebookPanel';

const work = () => useWorkStore.getState();
let shell: FakeShell;
let cloud: ReturnType<typeof plannerCloud>;

async function settle(ms = 0) {
    await act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
        await work().flushOutbox();
        await workSaved();
    });
}

const tabs = () => screen.getAllByRole('tab');
const current = () => screen.getByRole('tab', { selected: true }).textContent;
// Testing Library's waits hang under fake timers: poll while the timers and the lazy calendar load run.
async function until<T>(find: () => T): Promise<T> {
    for (let round = 0; ; round += 1) {
        try {
            return find();
        } catch (error) {
            if (round === 50) throw error;
            await settle(10);
        }
    }
}

async function showsTab(label: string) {
    expect(current()).toBe(label);
    await settle(100);
}

async function open() {
    const view = render(<NotebookPanel />);
    await settle();
    return view;
}

const key = (name: string, init: KeyboardEventInit = {}) =>
    act(() => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init }));
    });

beforeAll(async () => {
    MotionGlobalConfig.skipAnimations = true;
    Element.prototype.scrollIntoView = () => undefined;
    // The calendar's code (holiday table, lunar library) loads here, not inside a test's time.
    await import('./CalendarTab');
}, 120_000);

beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    idleAsTimers();
    localStorage.clear();
    useWorkStore.setState(emptyWorkState());
    useUiStore.setState({ memoTabRequest: null });
    shell = installFakeShell();
    cloud = plannerCloud(shell);
    signIn('u1');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(async () => {
    shell.uninstall();
    await work().flushOutbox();
    signIn(null);
    setKeyWindow(false);
    vi.useRealTimers();
    vi.restoreAllMocks();
    cleanup();
    vi.unstubAllGlobals();
});

describe('NotebookPanel', () => {
    it('draws the notebook with its three tabs, todos first, and switches by click', async () => {
        await open();
        const frame = screen.getByRole('region', { name: '笔记本' });
        expect(frame.getAttribute('data-component')).toBe('MDL-001');
        expect(screen.getByRole('tablist', { name: '笔记本页签' })).toBeTruthy();
        expect(tabs().map((tab) => [tab.textContent, tab.getAttribute('aria-selected')])).toEqual([
            ['待办', 'true'],
            ['记事', 'false'],
            ['时间', 'false'],
        ]);
        expect(screen.getByRole('tabpanel').textContent).toContain('还没有待办');
        // A tab is a layer of its own only while it slides: none drawn in place, none left behind.
        const layers = () =>
            Array.from(screen.getByRole('tabpanel').querySelectorAll<HTMLElement>('*')).filter(
                (element) => element.style.willChange !== '',
            );
        expect(layers()).toEqual([]);
        fireEvent.click(screen.getByRole('tab', { name: '时间' }));
        await showsTab('时间');
        await until(() => screen.getByRole('searchbox', { name: '查找提醒或待办' }));
        expect(layers()).toEqual([]);
    });

    it('focuses the first field 80 ms after opening and after each change', async () => {
        await open();
        await settle(79 - 0);
        const composer = screen.getByRole('textbox', { name: '新待办' });
        expect(document.activeElement).not.toBe(composer);
        await settle(1);
        expect(document.activeElement).toBe(composer);
        fireEvent.click(screen.getByRole('tab', { name: '时间' }));
        const search = await until(() => screen.getByRole('searchbox', { name: '查找提醒或待办' }));
        await settle(80);
        expect(document.activeElement).toBe(search);
    });

    it('takes tab requests with a known id and drops any other, clearing each', async () => {
        await open();
        act(() => useUiStore.getState().setMemoTabRequest('calendar'));
        await showsTab('时间');
        expect(useUiStore.getState().memoTabRequest).toBeNull();
        act(() => useUiStore.getState().setMemoTabRequest('goal'));
        await settle();
        expect([current(), useUiStore.getState().memoTabRequest]).toEqual(['时间', null]);
        act(() => useUiStore.getState().setMemoTabRequest('todo'));
        await showsTab('待办');
    });

    it('takes the todos asked for as it opens without drawing itself again for it', () => {
        const opening = (request: string | null) => {
            useUiStore.setState({ memoTabRequest: request });
            let commits = 0;
            act(() => {
                render(
                    <Profiler id="notebook" onRender={() => (commits += 1)}>
                        <NotebookPanel />
                    </Profiler>,
                );
            });
            const seen = [commits, current(), useUiStore.getState().memoTabRequest];
            cleanup();
            return seen;
        };
        // The first opening of a run draws once more, whatever it was asked.
        opening(null);
        const plain = opening(null);
        const asked = opening('todo');
        expect(asked).toEqual(plain);
        expect(asked.slice(1)).toEqual(['待办', null]);
    });

    it('moves with the arrows at the edge of a field, not inside its text or a selection', async () => {
        await open();
        key('ArrowLeft');
        expect(current()).toBe('待办');
        const composer = screen.getByRole('textbox', { name: '新待办' }) as HTMLTextAreaElement;
        fireEvent.change(composer, { target: { value: '买牛奶' } });
        composer.focus();
        composer.setSelectionRange(1, 1);
        key('ArrowRight');
        composer.setSelectionRange(3, 3);
        key('ArrowRight', { ctrlKey: true });
        composer.setSelectionRange(0, 3);
        key('ArrowRight');
        expect(current()).toBe('待办');
        composer.setSelectionRange(3, 3);
        key('ArrowRight');
        await showsTab('记事');
        key('ArrowRight');
        await showsTab('时间');
        (document.activeElement as HTMLElement | null)?.blur();
        key('ArrowRight');
        expect(current()).toBe('时间');
        key('ArrowLeft');
        await showsTab('记事');
    });

    it('moves one tab per press with the bar’s key routing on', async () => {
        setKeyWindow(true);
        const route = createKeyRouter();
        window.addEventListener('keydown', route, true);
        try {
            await open();
            key('ArrowRight');
            await showsTab('记事');
            expect(useWorkStore.getState().memosNote).toEqual([]);
        } finally {
            window.removeEventListener('keydown', route, true);
        }
    });

    it('follows a swipe of 56 px or more', async () => {
        await open();
        const frame = screen.getByRole('region', { name: '笔记本' });
        const swipe = (from: number, to: number) => {
            fireEvent.touchStart(frame, { changedTouches: [{ clientX: from, clientY: 10 }] });
            fireEvent.touchEnd(frame, { changedTouches: [{ clientX: to, clientY: 10 }] });
        };
        swipe(200, 145);
        expect(current()).toBe('待办');
        swipe(200, 144);
        await showsTab('记事');
        fireEvent.touchEnd(frame, { changedTouches: [{ clientX: 0, clientY: 10 }] });
        expect(current()).toBe('记事');
        swipe(100, 160);
        await showsTab('待办');
    });

    it('takes a colour change at once', async () => {
        await open();
        const frame = screen.getByRole('region', { name: '笔记本' });
        expect(frame.style.background).toBe('rgb(238, 238, 238)');
        expect(frame.style.transition).toBe('background-color 0.2s ease-out');
        act(() => {
            window.dispatchEvent(new CustomEvent(PANEL_COLOR_EVENT, { detail: { colorId: 'pink', target: 'global' } }));
        });
        expect(frame.style.background).toBe('rgb(255, 199, 199)');
    });

    it('rehearsed ahead of use with its effects, leaves the page alone: no command, key, focus or request taken', async () => {
        localStorage.setItem(
            'zemlo.work.u1.memos.todo',
            JSON.stringify({ savedAt: 1, items: [{ id: 't1', uid: 'u1', content: '买牛奶', createdAt: '2026-05-01T00:00:00Z' }] }),
        );
        work().hydrate('u1');
        const focused = document.activeElement;
        const rehearsal = async (during: () => void = () => {}) => {
            let done = false;
            await act(async () => {
                void rehearse(<NotebookPanel />, { width: 450, height: 480 }, { effects: true }).then(() => (done = true));
                await vi.advanceTimersByTimeAsync(10);
            });
            during();
            await settle(200);
            expect(done).toBe(true);
        };
        const presses = ['Enter', 'ArrowDown', 'ArrowRight'].map(
            (name) => new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }),
        );
        await rehearsal(() => presses.forEach((press) => act(() => void window.dispatchEvent(press))));
        expect(presses.map((press) => press.defaultPrevented)).toEqual([false, false, false]);
        useUiStore.setState({ memoTabRequest: 'calendar' });
        await rehearsal();
        expect(useUiStore.getState().memoTabRequest).toBe('calendar');
        expect(shell.calls).toEqual([]);
        expect(document.activeElement).toBe(focused);
    });

    it('writes a note typed just before the tab changes', async () => {
        cloud.lists['memos.note'] = [{ id: 'n1', uid: 'u1', content: '周会', createdAt: '2026-05-01T00:00:00Z' }];
        await open();
        fireEvent.click(screen.getByRole('tab', { name: '记事' }));
        const editor = (await until(() => screen.getByRole('textbox', { name: '记事正文' }))) as HTMLTextAreaElement;
        cloud.offline = true;
        fireEvent.change(editor, { target: { value: '周会纪要' } });
        await settle(100);
        fireEvent.click(screen.getByRole('tab', { name: '待办' }));
        await showsTab('待办');
        expect(work().outbox.map((op) => [op.op, op.recordId, op.payload])).toEqual([
            ['update', 'n1', { content: '周会纪要', kind: 'note' }],
        ]);
    });
});
