import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openBarPage } from './support/barPage';
import { useBuiltPage } from './support/builtPage';
import {
    signInThroughCli,
    startFakeCloud,
    type CliAnswer,
    type CliUser,
    type FakeCloud,
} from './support/cliCloud';
import { forwardCommands, PLANNER_COMMANDS } from './support/cliShell';

const ACCOUNT_COMMANDS = [
    'auth_get_current_user',
    'auth_send_email_code',
    'auth_verify_email_code',
    'auth_logout',
];

const PROFILE = {
    get_user_profile: { exists: true, profile: { selectedOccupations: ['developer'] } },
    get_bookmarks: { items: [] },
    get_news: { items: [], related: [], world: [] },
};

// A replay or a sync runs zemlo-cli once per command.
const SLOW = { timeout: 15_000 };

interface Account {
    email: string;
    user: CliUser;
}

function localToday(): string {
    const now = new Date();
    const two = (n: number) => String(n).padStart(2, '0');
    return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// Runs in the page: local storage takes nothing more, not even one character.
function fillStorage() {
    let n = 0;
    const add = (value: string) => {
        try {
            localStorage.setItem(`zemlo-e2e-fill-${n}`, value);
            n += 1;
            return true;
        } catch {
            return false;
        }
    };
    for (let size = 1 << 22; size >= 1; size >>= 1) while (add('x'.repeat(size)));
    for (const key of Object.keys(localStorage).filter((k) => k.startsWith('zemlo-e2e-fill-'))) {
        try {
            for (;;) localStorage.setItem(key, `${localStorage.getItem(key)!}x`);
        } catch {
            // this one is at its largest
        }
    }
}

describe('the notebook’s offline work against the fake cloud', () => {
    const built = useBuiltPage();
    let fake: FakeCloud;
    const accounts: Record<'full' | 'a' | 'b', Account> = {} as never;
    let session: Account | null = null;
    let reachable = true;

    beforeAll(async () => {
        fake = await startFakeCloud();
        for (const name of ['full', 'a', 'b'] as const) {
            const email = `${name}@zemlo.test`;
            accounts[name] = { email, user: await signInThroughCli(fake, email) };
        }
    });

    afterAll(async () => {
        for (const { user } of Object.values(accounts)) await user?.close();
        await fake?.close();
    });

    const answer = (value: unknown): CliAnswer => ({ ok: true, answer: JSON.stringify(value) });
    const userOf = ({ user, email }: Account) => ({ uid: user.uid, email, isNewUser: false });

    // The native side: the session it holds, the planner commands run for its user.
    function nativeSide(command: string, args: Record<string, unknown>): Promise<CliAnswer> {
        switch (command) {
            case 'auth_get_current_user':
                return Promise.resolve(answer(session && userOf(session)));
            case 'auth_send_email_code':
                return Promise.resolve(answer({ verificationId: 'v1', expiresIn: 600, isUser: true }));
            case 'auth_verify_email_code':
                session = Object.values(accounts).find((a) => a.email === args.email) ?? null;
                return Promise.resolve(answer(session && userOf(session)));
            case 'auth_logout':
                session = null;
                return Promise.resolve(answer(null));
        }
        if (session === null) return Promise.resolve({ ok: false, answer: '[NEED_LOGIN] 请先登录' });
        return session.user.run(command, args, reachable ? 'reachable' : 'unreachable');
    }

    async function openBar(): Promise<Page> {
        const { page } = await openBarPage(built.browser.context, built.server.url, built.shellScript, {
            answers: PROFILE,
            window: {},
            setUp: async (page) => {
                await page.exposeFunction('__zemloCli', nativeSide);
                await page.addInitScript(forwardCommands, [...ACCOUNT_COMMANDS, ...PLANNER_COMMANDS]);
            },
        });
        return page;
    }

    async function openTodos(page: Page) {
        await page.getByRole('button', { name: /^正事/ }).click();
        await page.getByRole('textbox', { name: '新待办' }).waitFor();
    }

    async function addTodo(page: Page, text: string, due?: string) {
        const composer = page.getByRole('textbox', { name: '新待办' });
        await composer.fill(text);
        if (due) await page.getByLabel('到期日').fill(due);
        await composer.press('Enter');
        await page.getByRole('textbox', { name: '待办内容' }).filter({ hasText: text }).waitFor();
    }

    const shownTodos = (page: Page) =>
        page
            .getByRole('textbox', { name: '待办内容' })
            .evaluateAll((boxes) => boxes.map((box) => (box as HTMLTextAreaElement).value));
    const unsynced = (page: Page) => page.getByText('·待同步').count();
    const badge = async (page: Page) => {
        const shown = page.locator('[data-component="BADGE-DUE"]');
        return (await shown.count()) === 0 ? null : shown.textContent();
    };

    async function backOnline() {
        await built.browser.context.setOffline(true);
        await built.browser.context.setOffline(false);
    }

    /** The contents of every create the fake cloud received for the account, in order. */
    async function createsAtCloud({ user }: Account): Promise<string[]> {
        return (await fake.requests())
            .filter((request) => request.path === '/createMemo')
            .map((request) => JSON.parse(request.body) as { uid: unknown; content: unknown })
            .filter((body) => body.uid === user.uid)
            .map((body) => String(body.content));
    }

    async function cloudTodos({ user }: Account): Promise<string[]> {
        const { answer: listed } = await user.run('get_memos', { uid: user.uid, kind: 'todo' });
        return (JSON.parse(listed) as { items: { content: string }[] }).items.map((m) => m.content);
    }

    async function signInAs(page: Page, account: Account) {
        await page.getByRole('button', { name: '登录' }).click();
        await page.getByRole('button', { name: '点击登录' }).click();
        await page.getByLabel('邮箱', { exact: true }).fill(account.email);
        await page.keyboard.press('Enter');
        await page.waitForFunction(
            () => document.activeElement?.getAttribute('aria-label') === '验证码第 1 位',
        );
        await page.keyboard.type('246810');
        await page.waitForSelector('[role="dialog"][aria-label="邮箱登录"]', { state: 'detached' });
        await page.getByRole('button', { name: '账户' }).waitFor();
    }

    async function signOut(page: Page) {
        await page.getByRole('button', { name: '账户' }).click();
        await page.getByRole('button', { name: '退出登录' }).click();
        await page.getByRole('button', { name: '登录' }).waitFor();
    }

    it('storage full to the brim: each todo reaches the cloud and the screen once, after a reload too', async () => {
        const account = accounts.full;
        session = account;
        reachable = false;
        const page = await openBar();
        await openTodos(page);
        await addTodo(page, '存满之前的待办');
        const storedQueue = () =>
            page.evaluate((uid) => localStorage.getItem(`zemlo.work.${uid}.outbox`), account.user.uid);
        await expect.poll(storedQueue).toContain('存满之前的待办');

        await page.evaluate(fillStorage);
        await addTodo(page, '存满之后的待办');
        await page.getByText('本地存储已满，未同步的内容可能丢失').waitFor();

        reachable = true;
        await backOnline();
        await expect.poll(() => unsynced(page), SLOW).toBe(0);
        expect(await shownTodos(page)).toEqual(['存满之后的待办', '存满之前的待办']);

        await page.evaluate(fillStorage);
        await page.reload();
        await openTodos(page);
        await expect.poll(() => shownTodos(page), SLOW).toEqual(['存满之后的待办', '存满之前的待办']);
        expect(await unsynced(page)).toBe(0);
        expect(await createsAtCloud(account)).toEqual(['存满之前的待办', '存满之后的待办']);
        expect((await cloudTodos(account)).sort()).toEqual(['存满之前的待办', '存满之后的待办'].sort());
        await page.close();
    });

    it('one account’s work stays its own; its offline todo reaches the cloud once it is back', async () => {
        const { a, b } = accounts;
        const today = localToday();
        for (const content of ['B 的待办一', 'B 的待办二']) {
            const made = await b.user.run('create_memo', {
                uid: b.user.uid,
                content,
                intentType: 'todo',
                dueDate: today,
            });
            expect(made.ok).toBe(true);
        }
        session = a;
        reachable = false;
        const page = await openBar();
        await openTodos(page);
        await addTodo(page, 'A 离线记下的待办', today);
        await expect.poll(() => badge(page), SLOW).toBe('1');

        await signOut(page);
        expect(await badge(page)).toBeNull();
        await page.getByRole('button', { name: '正事' }).click();
        await page.getByText('登录后就能把待办和记事存在云端').waitFor();
        expect(await page.getByText('A 离线记下的待办').count()).toBe(0);

        reachable = true;
        await signInAs(page, b);
        await expect.poll(() => badge(page), SLOW).toBe('2');
        await openTodos(page);
        await expect.poll(() => shownTodos(page), SLOW).toEqual(['B 的待办二', 'B 的待办一']);
        await backOnline();
        expect(await badge(page)).toBe('2');

        await signOut(page);
        await signInAs(page, a);
        await expect.poll(() => badge(page), SLOW).toBe('1');
        await openTodos(page);
        await expect.poll(() => unsynced(page), SLOW).toBe(0);
        expect(await shownTodos(page)).toEqual(['A 离线记下的待办']);
        expect(await createsAtCloud(a)).toEqual(['A 离线记下的待办']);
        expect(await cloudTodos(a)).toEqual(['A 离线记下的待办']);
        expect((await cloudTodos(b)).sort()).toEqual(['B 的待办一', 'B 的待办二']);
        await page.close();
    });
});
