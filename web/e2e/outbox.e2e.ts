import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { HarnessOp } from './support/harnessApi';
import type {} from '../test/fakeShell.browser';
import { launchChromium, type Chromium } from './support/chromium';
import { buildFakeShellScript } from './support/fakeShellScript';
import { serveHarness, type HarnessSite } from './support/harnessBuild';

declare global {
    interface Window {
        __cloudUp?: boolean;
        /** The calls the cloud accepted, in order. */
        __cloudAccepted?: { cmd: string; args: Record<string, unknown> }[];
    }
}

// The planner commands behind the fake shell: they fail until the test sets __cloudUp;
// creates hand out m1, c2, … (after the page's prefix) in the order they arrive.
function installPlannerCloud(prefix: string) {
    const shell = window.__fakeShell!;
    const accepted: Window['__cloudAccepted'] = (window.__cloudAccepted = []);
    let next = 1;
    const cloud = (cmd: string, answer: () => unknown) =>
        shell.handle(cmd, (args) => {
            if (!window.__cloudUp) return Promise.reject('网络错误');
            accepted.push({ cmd, args });
            return answer();
        });
    cloud('create_memo', () => ({ memo: { id: `${prefix}m${next++}` }, deduped: false }));
    cloud('update_memo', () => ({ memo: {}, deduped: false }));
    cloud('delete_memo', () => ({ ok: true }));
    cloud('manage_countdowns', () => ({ item: { id: `${prefix}c${next++}` } }));
}

describe('the outbox in Chromium', () => {
    let site: HarnessSite;
    let browser: Chromium;
    let shellScript: string;

    beforeAll(async () => {
        shellScript = await buildFakeShellScript();
        site = await serveHarness({});
        browser = await launchChromium();
    });

    afterAll(async () => {
        await browser?.close();
        await site?.close();
    });

    async function openHarness(idPrefix = ''): Promise<Page> {
        const page = await browser.context.newPage();
        await page.addInitScript({ content: shellScript });
        await page.addInitScript(installPlannerCloud, idPrefix);
        await page.goto(site.server.url);
        await page.waitForFunction(() => window.__zemloHarness !== undefined);
        return page;
    }

    const calls = (page: Page) => page.evaluate(() => window.__fakeShell!.calls);

    it('survives a reload while the cloud fails and replays once, in order, when back online', async () => {
        const page = await openHarness();
        await page.evaluate(() => localStorage.clear());

        const queued = await page.evaluate(async () => {
            const h = window.__zemloHarness!;
            h.hydrate('u1');
            const todo = h.createTodo('u1', '买牛奶');
            h.updateTodo('u1', todo.id, { content: '买燕麦奶', isDone: true });
            h.createCountdown('u1', '生日', '2025-09-01');
            await h.flush();
            return h.work();
        });
        expect(queued.outbox.map((op) => `${op.entity} ${op.op}`)).toEqual([
            'memo create',
            'memo update',
            'countdown create',
        ]);
        const tempTodo = queued.memosTodo[0]!.id;
        expect(tempTodo).toMatch(/^tmp_/);
        expect(new Set((await calls(page)).map((c) => c.cmd))).toEqual(new Set(['create_memo']));

        await page.reload();
        await page.waitForFunction(() => window.__zemloHarness !== undefined);
        const restored = await page.evaluate(() => {
            window.__zemloHarness!.hydrate('u1');
            return window.__zemloHarness!.work();
        });
        expect(restored.outbox).toEqual(queued.outbox);
        expect(restored.memosTodo).toEqual(queued.memosTodo);
        expect(await calls(page)).toEqual([]);

        await page.evaluate(() => (window.__cloudUp = true));
        await browser.context.setOffline(true);
        await browser.context.setOffline(false);
        await page.waitForFunction(() => window.__zemloHarness!.work().outbox.length === 0);

        const replayed = await calls(page);
        expect(replayed).toEqual([
            {
                cmd: 'create_memo',
                args: {
                    uid: 'u1',
                    content: '买牛奶',
                    intentType: 'todo',
                    dueDate: null,
                    goalId: null,
                },
            },
            {
                cmd: 'update_memo',
                args: { id: 'm1', uid: 'u1', content: '买燕麦奶', isDone: true },
            },
            {
                cmd: 'manage_countdowns',
                args: {
                    action: 'create',
                    uid: 'u1',
                    title: '生日',
                    targetDate: '2025-09-01',
                    category: 'life',
                    recurrence: 'once',
                    rule: {},
                    notes: '',
                },
            },
        ]);

        // Another online event and flush find nothing left to send.
        await page.evaluate(async () => {
            window.dispatchEvent(new Event('online'));
            await window.__zemloHarness!.flush();
        });
        expect(await calls(page)).toHaveLength(3);

        await page.reload();
        await page.waitForFunction(() => window.__zemloHarness !== undefined);
        const after = await page.evaluate(() => {
            window.__zemloHarness!.hydrate('u1');
            return window.__zemloHarness!.work();
        });
        expect(after.outbox).toEqual([]);
        expect(after.memosTodo.map((m) => [m.id, m.content, m.isDone])).toEqual([
            ['m1', '买燕麦奶', true],
        ]);
        expect(after.countdowns.map((c) => c.id)).toEqual(['c2']);
        await page.close();
    });

    it('two pages over one storage: interleaved offline edits are each sent exactly once', async () => {
        const pages = [await openHarness('a-'), await openHarness('b-')] as const;
        const [a, b] = pages;
        await a.evaluate(() => localStorage.clear());
        for (const page of pages) {
            // The pages take turns through the browser's own locks, not a lock of one page.
            expect(await page.evaluate(() => typeof navigator.locks?.request)).toBe('function');
            await page.evaluate(() => window.__zemloHarness!.hydrate('u1'));
        }
        const work = (page: Page) => page.evaluate(() => window.__zemloHarness!.work());
        const until = (page: Page, check: (n: number) => boolean, n = 0) =>
            page.waitForFunction(check, n, { polling: 50, timeout: 10_000 });
        const sees = (n: number) => window.__zemloHarness!.work().memosTodo.length === n;

        // Both pages queue at the same time, each storing the shared queue five times.
        await Promise.all(
            pages.map((page, n) =>
                page.evaluate(async (name) => {
                    const h = window.__zemloHarness!;
                    for (let i = 1; i <= 5; i++) {
                        h.createTodo('u1', `${name}${i}`);
                        await h.saved();
                    }
                }, 'ab'[n]!),
            ),
        );
        for (const page of pages) await until(page, sees, 10);

        // Each page edits records the other created, still offline, at the same time.
        const edits = {
            a: [
                ['update', 'b1', { content: 'b1 by a' }],
                ['delete', 'b2'],
                ['update', 'a3', { isDone: true }],
            ],
            b: [
                ['update', 'a1', { content: 'a1 by b' }],
                ['countdown', '生日'],
                ['update', 'b4', { content: 'b4 again' }],
            ],
        } as const;
        await Promise.all(
            pages.map((page, n) =>
                page.evaluate(async (steps) => {
                    const h = window.__zemloHarness!;
                    const idOf = (content: string) =>
                        h.work().memosTodo.find((m) => m.content === content)!.id;
                    for (const [kind, name, changes] of steps) {
                        if (kind === 'update') h.updateTodo('u1', idOf(name), changes!);
                        if (kind === 'delete') h.deleteTodo('u1', idOf(name));
                        if (kind === 'countdown') h.createCountdown('u1', name, '2025-09-01');
                        await new Promise((resolve) => setTimeout(resolve, 5));
                    }
                    await h.saved();
                }, n === 0 ? edits.a : edits.b),
            ),
        );
        const opKey = (op: HarnessOp) =>
            `${op.op} ${op.entity} ${String(op.payload.content ?? op.payload.title ?? 'done')}`;
        const expected = [
            ...['a1', 'a2', 'a3', 'a4', 'a5', 'b1', 'b3', 'b4', 'b5'].map((c) => `create memo ${c}`),
            'update memo b1 by a',
            'update memo done',
            'update memo a1 by b',
            'create countdown 生日',
            'update memo b4 again',
        ];
        const queues = (n: number) => window.__zemloHarness!.work().outbox.length === n;
        for (const page of pages) await until(page, queues, expected.length);
        const queued = (await work(a)).outbox;
        expect(queued.map(opKey).sort()).toEqual([...expected].sort());
        expect((await work(b)).outbox).toEqual(queued);

        for (const page of pages) await page.evaluate(() => (window.__cloudUp = true));
        await browser.context.setOffline(true);
        await browser.context.setOffline(false);
        for (const page of pages) {
            await until(
                page,
                () => {
                    const w = window.__zemloHarness!.work();
                    return w.outbox.length === 0 && !w.memosTodo.some((m) => m.id.startsWith('tmp_'));
                },
            );
        }

        const callKey = ({ cmd, args }: { cmd: string; args: Record<string, unknown> }) => {
            if (cmd === 'create_memo') return `create memo ${String(args.content)}`;
            if (cmd === 'update_memo') return `update memo ${String(args.content ?? 'done')}`;
            return `${String(args.action)} countdown ${String(args.title)}`;
        };
        const sent = await Promise.all(
            pages.map((page) => page.evaluate(() => window.__cloudAccepted!)),
        );
        // Every queued operation reached the cloud once, and each page sent in queue order.
        expect(sent.flat().map(callKey).sort()).toEqual([...expected].sort());
        const order = queued.map(opKey);
        for (const pageSent of sent) {
            const positions = pageSent.map((call) => order.indexOf(callKey(call)));
            expect(positions).toEqual([...positions].sort((x, y) => x - y));
        }

        // Both pages end with the same records, under the server's ids; updates used them.
        const final = await work(a);
        expect((await work(b)).memosTodo).toEqual(final.memosTodo);
        const idOf = new Map(final.memosTodo.map((m) => [String(m.content), m.id]));
        expect([...idOf.keys()].sort()).toEqual(
            ['a1 by b', 'a2', 'a3', 'a4', 'a5', 'b1 by a', 'b3', 'b4 again', 'b5'].sort(),
        );
        const updates = sent.flat().filter((call) => call.cmd === 'update_memo');
        expect(updates.map((call) => [call.args.id, call.args.content ?? 'done']).sort()).toEqual(
            [
                [idOf.get('a1 by b'), 'a1 by b'],
                [idOf.get('a3'), 'done'],
                [idOf.get('b1 by a'), 'b1 by a'],
                [idOf.get('b4 again'), 'b4 again'],
            ].sort(),
        );
        expect(final.countdowns.map((c) => c.id)).toEqual([expect.stringMatching(/^[ab]-c\d+$/)]);
        for (const page of pages) await page.close();
    });
});
