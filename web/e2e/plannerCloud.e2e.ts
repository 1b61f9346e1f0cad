import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type {} from '../test/fakeShell.browser';
import type {} from './support/harnessApi';
import { launchChromium, type Chromium } from './support/chromium';
import { signInThroughCli, startFakeCloud, type CliUser, type FakeCloud } from './support/cliCloud';
import { forwardCommands, PLANNER_COMMANDS, PLANNER_PATH } from './support/cliShell';
import { buildFakeShellScript } from './support/fakeShellScript';
import { serveHarness, type HarnessSite } from './support/harnessBuild';

describe('the work store against the fake cloud through zemlo-cli', () => {
    let fake: FakeCloud;
    let user: CliUser;
    let site: HarnessSite;
    let browser: Chromium;
    let shellScript: string;
    let cloudReachable = true;

    beforeAll(async () => {
        fake = await startFakeCloud();
        user = await signInThroughCli(fake, 'outbox@zemlo.test');
        shellScript = await buildFakeShellScript();
        site = await serveHarness({});
        browser = await launchChromium();
    });

    afterAll(async () => {
        await browser?.close();
        await site?.close();
        await user?.close();
        await fake?.close();
    });

    async function openHarness(): Promise<Page> {
        const page = await browser.context.newPage();
        await page.exposeFunction('__zemloCli', (command: string, args: unknown) =>
            user.run(command, args, cloudReachable ? 'reachable' : 'unreachable'),
        );
        await page.addInitScript({ content: shellScript });
        await page.addInitScript(forwardCommands, PLANNER_COMMANDS);
        await page.goto(site.server.url);
        await page.waitForFunction(() => window.__zemloHarness !== undefined);
        await page.evaluate(() => localStorage.clear());
        return page;
    }

    /** What the fake received for the planner functions since `from`: path and action. */
    async function plannerRequests(from = 0): Promise<string[]> {
        return (await fake.requests())
            .slice(from)
            .filter((request) => PLANNER_PATH.test(request.path))
            .map((request) => {
                const body = JSON.parse(request.body) as { action?: string };
                return body.action ? `${request.path} ${body.action}` : request.path;
            });
    }

    it('replays offline memos, countdowns, goals and reviews in order under the ids the cloud gives', async () => {
        const page = await openHarness();
        const uid = user.uid;
        const before = (await fake.requests()).length;

        cloudReachable = false;
        const queued = await page.evaluate(async (uid) => {
            const h = window.__zemloHarness!;
            h.hydrate(uid);
            const todo = h.createTodo(uid, '买牛奶');
            h.updateTodo(uid, todo.id, { content: '买燕麦奶', isDone: true });
            h.createNote(uid, '灵感：早起');
            const countdown = h.createCountdown(uid, '生日', '2025-09-01', { month: 9, day: 1 });
            h.updateCountdown(uid, countdown.id, { notes: '买蛋糕' });
            const goal = h.createGoal(uid, '学英语', [{ title: '背单词', target: '3000' }]);
            h.updateGoal(uid, goal.id, { status: 'paused' });
            const review = h.createReview(uid, '2025-01-06', '2025-01-12', '写完报告');
            h.updateReview(uid, review.id, { content: '写完报告，跑步三次' });
            await h.flush();
            return h.work();
        }, uid);
        expect(queued.outbox.map((op) => `${op.entity} ${op.op}`)).toEqual([
            'memo create',
            'memo update',
            'memo create',
            'countdown create',
            'countdown update',
            'goal create',
            'goal update',
            'review create',
            'review update',
        ]);
        for (const list of [queued.memosTodo, queued.memosNote, queued.countdowns, queued.goals]) {
            expect(list[0]!.id).toMatch(/^tmp_/);
        }
        expect(await plannerRequests(before)).toEqual([]);

        cloudReachable = true;
        await page.evaluate(() => window.__zemloHarness!.flush());
        const sent = await page.evaluate(() => window.__zemloHarness!.work());
        expect(sent.outbox).toEqual([]);
        expect(await plannerRequests(before)).toEqual([
            '/createMemo',
            '/updateMemo',
            '/createMemo',
            '/manageCountdowns create',
            '/manageCountdowns update',
            '/manageGoals create',
            '/manageGoals update',
            '/manageReviews create',
            '/manageReviews update',
        ]);
        const [todo] = sent.memosTodo;
        const ids = [todo, sent.memosNote[0], sent.countdowns[0], sent.goals[0], sent.reviews[0]];
        expect(ids.map((record) => record!.id.replace(/\d+$/, 'N'))).toEqual([
            'memo-N',
            'memo-N',
            'cd-N',
            'goal-N',
            'review-N',
        ]);

        // The cloud holds what was written, under the same ids.
        const cloudTodos = JSON.parse((await user.run('get_memos', { uid, kind: 'todo' })).answer) as {
            items: { id: string; content: string; isDone: boolean }[];
        };
        expect(cloudTodos.items.map(({ id, content, isDone }) => ({ id, content, isDone }))).toEqual([
            { id: todo!.id, content: '买燕麦奶', isDone: true },
        ]);
        const goals = JSON.parse((await user.run('manage_goals', { action: 'list', uid })).answer) as {
            items: { id: string; status: string; keyResults: unknown[] }[];
        };
        expect(goals.items.map(({ id, status, keyResults }) => ({ id, status, keyResults }))).toEqual([
            {
                id: sent.goals[0]!.id,
                status: 'paused',
                keyResults: [{ current: null, metric: null, target: '3000', title: '背单词' }],
            },
        ]);
        const reviews = JSON.parse((await user.run('manage_reviews', { action: 'list', uid })).answer) as {
            items: { id: string; content: string }[];
        };
        expect(reviews.items.map(({ id, content }) => ({ id, content }))).toEqual([
            { id: sent.reviews[0]!.id, content: '写完报告，跑步三次' },
        ]);
        await page.close();
    });

    it('merges the cloud records written elsewhere into the stored lists', async () => {
        const page = await openHarness();
        const uid = user.uid;
        const made = JSON.parse(
            (await user.run('create_memo', { uid, content: '别处记下的待办', intentType: 'todo' })).answer,
        ) as { memo: { id: string } };
        const reminder = JSON.parse(
            (
                await user.run('manage_countdowns', {
                    action: 'create',
                    uid,
                    title: '纪念日',
                    targetDate: '2025-05-20',
                    category: 'life',
                    rule: {},
                })
            ).answer,
        ) as { item: { id: string } };

        const merged = await page.evaluate(async (uid) => {
            const h = window.__zemloHarness!;
            h.hydrate(uid);
            await h.syncMemos(uid, 'todo');
            await h.syncCountdowns(uid);
            await h.saved();
            return h.work();
        }, uid);
        expect(merged.memosTodo.map((memo) => memo.id)).toContain(made.memo.id);
        expect(merged.memosTodo.find((memo) => memo.id === made.memo.id)?.content).toBe('别处记下的待办');
        expect(merged.countdowns.map((countdown) => countdown.id)).toContain(reminder.item.id);

        // A fresh page over the same storage sees the merged lists without asking the cloud.
        await page.reload();
        await page.waitForFunction(() => window.__zemloHarness !== undefined);
        const restored = await page.evaluate((uid) => {
            window.__zemloHarness!.hydrate(uid);
            return window.__zemloHarness!.work();
        }, uid);
        expect(restored.memosTodo).toEqual(merged.memosTodo);
        expect(restored.countdowns).toEqual(merged.countdowns);
        await page.close();
    });

    it('keeps a write the cloud answered with 500 queued for the next flush', async () => {
        const page = await openHarness();
        const uid = user.uid;
        // The create's own attempt and the flush both meet the scripted 500.
        await fake.script({ path: '/createMemo', status: 500, body: 'boom', times: 2 });
        const before = (await fake.requests()).length;

        const kept = await page.evaluate(async (uid) => {
            const h = window.__zemloHarness!;
            h.hydrate(uid);
            h.createTodo(uid, '重试的待办');
            await h.flush();
            return h.work();
        }, uid);
        expect(kept.outbox.map((op) => `${op.entity} ${op.op}`)).toEqual(['memo create']);
        expect(kept.memosTodo[0]!.id).toMatch(/^tmp_/);

        const sent = await page.evaluate(async () => {
            await window.__zemloHarness!.flush();
            return window.__zemloHarness!.work();
        });
        expect(sent.outbox).toEqual([]);
        expect(sent.memosTodo[0]!.id).toMatch(/^memo-\d+$/);
        expect(await plannerRequests(before)).toEqual(['/createMemo', '/createMemo', '/createMemo']);
        await page.close();
    });
});
