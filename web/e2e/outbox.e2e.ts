import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type {} from './support/harnessApi';
import type {} from '../test/fakeShell.browser';
import { launchChromium, type Chromium } from './support/chromium';
import { buildFakeShellScript } from './support/fakeShellScript';
import { serveHarness, type HarnessSite } from './support/harnessBuild';

declare global {
    interface Window {
        __cloudUp?: boolean;
    }
}

// The planner commands behind the fake shell: they fail until the test sets __cloudUp;
// creates hand out m1, c2, … in the order they arrive.
function installPlannerCloud() {
    const shell = window.__fakeShell!;
    let next = 1;
    const guard = (answer: () => unknown) =>
        window.__cloudUp ? answer() : Promise.reject('网络错误');
    shell.handle('create_memo', () =>
        guard(() => ({ memo: { id: `m${next++}` }, deduped: false })),
    );
    shell.handle('update_memo', () => guard(() => ({ memo: {}, deduped: false })));
    shell.handle('manage_countdowns', () => guard(() => ({ item: { id: `c${next++}` } })));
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

    async function openHarness(): Promise<Page> {
        const page = await browser.context.newPage();
        await page.addInitScript({ content: shellScript });
        await page.addInitScript(installPlannerCloud);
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
});
