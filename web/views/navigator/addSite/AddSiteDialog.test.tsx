import { fireEvent, render, screen, within } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { isModalOpen } from '../../../core/focus/modal';
import { advance, heldAnswer } from '../../../test/async';
import { installFakeShell, type FakeShell } from '../../../test/fakeShell';
import { applyNavigatorCatalog, resetCatalog } from '../../../test/navigatorCatalog';
import { checkEntry, EMPTY_CHECK, userSite } from '../../../test/navigatorFixtures';
import { signIn } from '../../../test/signIn';
import { AddSiteDialog, type AddSiteDialogProps } from './AddSiteDialog';
import { CHECK_DELAY_MS } from './useAddressCheck';

let shell: FakeShell;
const onClose = vi.fn();
const onLocalAdded = vi.fn();
const onOpenMySites = vi.fn();

const mutation = (name: string, duplicate: boolean | null = false) => ({
    item: userSite('u1', name, ''),
    duplicate,
});

function show(props: Partial<AddSiteDialogProps> = {}) {
    const all: AddSiteDialogProps = { open: true, onClose, onLocalAdded, onOpenMySites, ...props };
    const view = render(<AddSiteDialog {...all} />);
    return {
        ...view,
        update: (next: Partial<AddSiteDialogProps>) =>
            view.rerender(<AddSiteDialog {...all} {...next} />),
    };
}

const dialog = () => screen.getByRole('dialog', { name: '添加站点' });
const nameField = () => screen.getByPlaceholderText('例如：Figma') as HTMLInputElement;
const urlField = () => screen.getByPlaceholderText('example.com 或 https://…') as HTMLInputElement;
const type = (field: HTMLElement, value: string) => fireEvent.change(field, { target: { value } });
const calls = (cmd: string) => shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const alertText = () => screen.queryByRole('alert')?.textContent ?? null;

beforeAll(() => {
    MotionGlobalConfig.skipAnimations = true;
});
afterAll(() => {
    MotionGlobalConfig.skipAnimations = false;
});

beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    shell = installFakeShell();
    shell.answer('check_website', EMPTY_CHECK);
    shell.answer('list_installed_browsers', []);
    shell.answer('plugin:opener|open_url', null);
    signIn('u1');
    applyNavigatorCatalog();
    onClose.mockReset();
    onLocalAdded.mockReset();
    onOpenMySites.mockReset();
});

afterEach(() => {
    shell.uninstall();
    signIn(null);
    resetCatalog();
    vi.useRealTimers();
});

describe('opening', () => {
    it('starts from the prefill, focuses the name, is modal while open and checks the address after 450 ms', async () => {
        const view = show({
            prefill: { name: 'Figma', url: 'https://figma.com/', initialAction: 'cloud' },
        });
        expect(nameField().value).toBe('Figma');
        expect(urlField().value).toBe('https://figma.com/');
        expect(document.activeElement).toBe(nameField());
        expect(isModalOpen()).toBe(true);
        expect(
            screen.getByRole('button', { name: '云端 · 提交收录（需审核）' }).className,
        ).toContain('zemlo-btn-primary');
        expect(screen.getByRole('button', { name: '本地 · 只存到我的站点' }).className).toContain(
            'zemlo-btn-ghost',
        );
        await advance(CHECK_DELAY_MS - 1);
        expect(calls('check_website')).toEqual([]);
        await advance(1);
        expect(calls('check_website')).toEqual([{ url: 'https://figma.com/', keyword: null }]);

        view.update({ open: false });
        await advance();
        expect(isModalOpen()).toBe(false);
    });

    it('starts afresh on every opening', async () => {
        const prefill = { name: 'A', url: '' };
        const view = show({ prefill });
        type(nameField(), '改过的名字');
        fireEvent.click(screen.getByRole('button', { name: '云端 · 提交收录（需审核）' }));
        expect(alertText()).toBe('请输入有效的网址（http/https，不能是本机地址）');
        view.update({ open: false });
        await advance();
        view.update({ open: true });
        await advance();
        expect(nameField().value).toBe('A');
        expect(alertText()).toBeNull();
    });

    it('closes on Escape, the close button and the backdrop, and gives the focus back', async () => {
        const opener = document.body.appendChild(document.createElement('button'));
        opener.focus();
        const view = show();
        expect(document.activeElement).toBe(nameField());
        fireEvent.keyDown(window, { key: 'Escape' });
        fireEvent.click(within(dialog()).getByRole('button', { name: '关闭' }));
        fireEvent.click(dialog());
        expect(onClose).toHaveBeenCalledTimes(2);
        fireEvent.click(dialog().parentElement!);
        expect(onClose).toHaveBeenCalledTimes(3);
        view.update({ open: false });
        await advance();
        expect(document.activeElement).toBe(opener);
        expect(isModalOpen()).toBe(false);
        opener.remove();
    });

    it('keeps Tab inside the dialog', () => {
        show();
        const buttons = within(dialog()).getAllByRole('button');
        const last = buttons[buttons.length - 1]!;
        last.focus();
        fireEvent.keyDown(last, { key: 'Tab' });
        expect(document.activeElement).toBe(within(dialog()).getByRole('button', { name: '关闭' }));
        fireEvent.keyDown(document.activeElement!, { key: 'Tab', shiftKey: true });
        expect(document.activeElement).toBe(last);
    });
});

describe('the address check', () => {
    it('sends one check for the last address typed within 450 ms and drops an outdated answer', async () => {
        const held = heldAnswer();
        shell.handle('check_website', (args) =>
            args.url === 'https://example.com/'
                ? held.promise
                : { ...EMPTY_CHECK, similar: [checkEntry('o1', 'Org')] },
        );
        show();
        type(urlField(), 'example.com');
        await advance(200);
        type(urlField(), 'example.org');
        await advance(CHECK_DELAY_MS);
        expect(calls('check_website')).toEqual([{ url: 'https://example.org/', keyword: null }]);
        expect(screen.getByText('站内相似：Org')).toBeDefined();

        type(urlField(), 'example.com');
        await advance(CHECK_DELAY_MS);
        expect(screen.getByText('正在检查是否已收录…')).toBeDefined();
        type(urlField(), 'example.net');
        await advance();
        held.release({ ...EMPTY_CHECK, exact: checkEntry('late', 'Late') });
        await advance();
        expect(screen.queryByText(/Late/)).toBeNull();
        await advance(CHECK_DELAY_MS);
        expect(calls('check_website').map((c) => c.url)).toEqual([
            'https://example.org/',
            'https://example.com/',
            'https://example.net/',
        ]);
        expect(screen.queryByText(/Late/)).toBeNull();
        expect(screen.queryByText('正在检查是否已收录…')).toBeNull();
    });

    it('sends nothing for an address that is not valid, and a failed check blocks nothing', async () => {
        show();
        type(urlField(), 'localhost:3000');
        await advance(CHECK_DELAY_MS);
        expect(calls('check_website')).toEqual([]);
        shell.reject('check_website', '云函数请求失败');
        type(urlField(), 'figma.com');
        await advance(CHECK_DELAY_MS);
        expect(calls('check_website')).toHaveLength(1);
        expect(screen.queryByText('正在检查是否已收录…')).toBeNull();
        expect(
            screen.getByRole('button', { name: '云端 · 提交收录（需审核）' }),
        ).not.toHaveProperty('disabled', true);
    });

    it('rewrites the address when the field is left', () => {
        show();
        type(urlField(), 'Example.COM');
        fireEvent.blur(urlField());
        expect(urlField().value).toBe('https://example.com/');
        type(urlField(), 'not valid');
        fireEvent.blur(urlField());
        expect(urlField().value).toBe('not valid');
    });

    it('shows an exact match with 打开 in place of the categories, description and actions', async () => {
        shell.answer('check_website', {
            ...EMPTY_CHECK,
            exact: checkEntry('f', 'Figma', 'https://www.figma.com/'),
        });
        show({ prefill: { name: 'Figma', url: 'https://figma.com/' } });
        await advance(CHECK_DELAY_MS);
        expect(screen.getByText('站内已收录：Figma')).toBeDefined();
        expect(screen.getByText('https://www.figma.com/')).toBeDefined();
        expect(screen.queryByRole('combobox')).toBeNull();
        expect(screen.queryByPlaceholderText('一句话介绍（选填，最多 100 字）')).toBeNull();
        expect(screen.queryByRole('button', { name: /本地|云端/ })).toBeNull();
        expect(nameField()).toBeDefined();
        fireEvent.click(screen.getByRole('button', { name: '打开' }));
        await advance();
        expect(calls('plugin:opener|open_url')).toEqual([{ url: 'https://www.figma.com/' }]);
    });

    it('names an own pending submission and blocks submitting it again', async () => {
        shell.answer('check_website', { ...EMPTY_CHECK, ownPending: checkEntry('p', 'Mine') });
        show({ prefill: { name: 'Mine', url: 'mine.example' } });
        await advance(CHECK_DELAY_MS);
        expect(screen.getByText('你已提交「Mine」，正在审核中，可先存到我的站点。')).toBeDefined();
        expect(screen.getByRole('button', { name: '云端 · 提交收录（需审核）' })).toHaveProperty(
            'disabled',
            true,
        );
        expect(screen.getByRole('button', { name: '本地 · 只存到我的站点' })).toHaveProperty(
            'disabled',
            false,
        );
    });

    it('lists the first three similar names', async () => {
        shell.answer('check_website', {
            ...EMPTY_CHECK,
            similar: ['一', '二', '三', '四'].map((name, i) => checkEntry(`s${i}`, name)),
        });
        show({ prefill: { name: 'x', url: 'x.example' } });
        await advance(CHECK_DELAY_MS);
        expect(screen.getByText('站内相似：一、二、三')).toBeDefined();
    });
});

describe('categories', () => {
    const select = (name: string) => screen.getByRole('combobox', { name }) as HTMLSelectElement;

    it('cascade: each level opens the next, a new choice clears the levels below', () => {
        show();
        expect([...select('一级分类').options].map((o) => o.text)).toEqual([
            '一级',
            '开发',
            '设计',
        ]);
        expect(select('二级分类').disabled).toBe(true);
        expect(select('三级分类').disabled).toBe(true);
        fireEvent.change(select('一级分类'), { target: { value: 'dev' } });
        expect([...select('二级分类').options].map((o) => o.text)).toEqual([
            '二级',
            '前端',
            '数据',
        ]);
        fireEvent.change(select('二级分类'), { target: { value: 'dev__web' } });
        fireEvent.change(select('三级分类'), { target: { value: 'dev__web__api' } });
        expect(select('三级分类').value).toBe('dev__web__api');
        fireEvent.change(select('二级分类'), { target: { value: 'dev__data' } });
        expect(select('三级分类').value).toBe('');
        fireEvent.change(select('一级分类'), { target: { value: 'design' } });
        expect(select('二级分类').value).toBe('');
        expect(select('三级分类').disabled).toBe(true);
        expect(screen.queryByText(/分类数据还在加载/)).toBeNull();
    });

    it('says the categories are still loading when no level-3 node exists', () => {
        resetCatalog();
        show();
        expect(
            screen.getByText('分类数据还在加载：可先存到我的站点，稍后再提交收录。'),
        ).toBeDefined();
    });
});

describe('adding', () => {
    it('validates before sending: nothing is sent for a failure', () => {
        show({ prefill: { name: 'Figma', url: 'figma.com' } });
        fireEvent.click(screen.getByRole('button', { name: '云端 · 提交收录（需审核）' }));
        expect(alertText()).toBe('请选择到三级分类');
        type(urlField(), '192.168.1.1');
        fireEvent.click(screen.getByRole('button', { name: '本地 · 只存到我的站点' }));
        expect(alertText()).toBe('请输入有效的网址（http/https，不能是本机地址）');
        expect(calls('user_website_api')).toEqual([]);
    });

    it('adds locally without a category key, calls onLocalAdded, then shows the outcome', async () => {
        const held = heldAnswer();
        shell.handle('user_website_api', () => held.promise);
        show({ prefill: { name: ' Figma ', url: 'figma.com' } });
        type(screen.getByPlaceholderText('一句话介绍（选填，最多 100 字）'), '  设计  ');
        fireEvent.click(screen.getByRole('button', { name: '本地 · 只存到我的站点' }));
        await advance();
        expect(screen.getByRole('button', { name: '保存中…' })).toHaveProperty('disabled', true);
        expect(screen.getByRole('button', { name: '云端 · 提交收录（需审核）' })).toHaveProperty(
            'disabled',
            true,
        );
        expect(nameField().disabled).toBe(true);
        fireEvent.keyDown(window, { key: 'Escape' });
        fireEvent.click(dialog().parentElement!);
        expect(onClose).not.toHaveBeenCalled();

        const sent = calls('user_website_api');
        expect(sent).toEqual([
            {
                action: 'localAdd',
                item: { name: 'Figma', url: 'https://figma.com/', description: '设计' },
                id: null,
            },
        ]);
        expect(Object.keys(sent[0]!.item as object)).toEqual(['name', 'url', 'description']);

        held.release(mutation('Figma 官方', true));
        await advance();
        expect(onLocalAdded).toHaveBeenCalledTimes(1);
        expect(screen.getByRole('heading', { name: '已在「我的站点」中' })).toBeDefined();
        expect(screen.getByText('「Figma 官方」已保存，登录后跨设备同步')).toBeDefined();
        fireEvent.click(screen.getByRole('button', { name: '查看我的站点' }));
        expect(onOpenMySites).toHaveBeenCalledTimes(1);
        expect(onClose).toHaveBeenCalledTimes(1);
    });

    it('a new local site falls back to the typed name', async () => {
        shell.answer('user_website_api', mutation('', null));
        show({ prefill: { name: 'Figma', url: 'figma.com' } });
        fireEvent.click(screen.getByRole('button', { name: '本地 · 只存到我的站点' }));
        await advance();
        expect(screen.getByRole('heading', { name: '已加入我的站点' })).toBeDefined();
        expect(screen.getByText('「Figma」已保存，登录后跨设备同步')).toBeDefined();
    });

    it('submits with the chosen category, in key order, and shows the waiting outcome', async () => {
        shell.answer('user_website_api', mutation('Figma'));
        show({ prefill: { name: 'Figma', url: 'figma.com', initialAction: 'cloud' } });
        fireEvent.change(screen.getByRole('combobox', { name: '一级分类' }), {
            target: { value: 'dev' },
        });
        fireEvent.change(screen.getByRole('combobox', { name: '二级分类' }), {
            target: { value: 'dev__web' },
        });
        fireEvent.change(screen.getByRole('combobox', { name: '三级分类' }), {
            target: { value: 'dev__web__ui' },
        });
        fireEvent.click(screen.getByRole('button', { name: '云端 · 提交收录（需审核）' }));
        await advance();
        const [sent] = calls('user_website_api');
        expect(sent).toEqual({
            action: 'submit',
            item: {
                name: 'Figma',
                url: 'https://figma.com/',
                category: 'dev__web__ui',
                description: '',
            },
            id: null,
        });
        expect(Object.keys(sent!.item as object)).toEqual([
            'name',
            'url',
            'category',
            'description',
        ]);
        expect(onLocalAdded).not.toHaveBeenCalled();
        expect(screen.getByRole('heading', { name: '已提交，等待审核' })).toBeDefined();
        expect(screen.getByText('「Figma」审核通过后会出现在公开站点库')).toBeDefined();
        expect(screen.queryByRole('button', { name: '查看我的站点' })).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: '关闭' }));
        expect(onClose).toHaveBeenCalledTimes(1);
    });

    it.each([
        ['[NEED_LOGIN] 请先登录', '请先登录'],
        ['云函数请求失败 (userWebsiteApi): connection refused', '网络开小差了，稍后再试'],
        ['[ALREADY_EXISTS] 已存在', '站内已收录这个网站'],
        ['[BAD_INPUT] 名称里有不允许的字', '名称里有不允许的字'],
    ])('a failure %j shows %j and keeps the form as filled', async (native, shown) => {
        shell.reject('user_website_api', native);
        show({ prefill: { name: 'Figma', url: 'figma.com' } });
        type(nameField(), 'Figma 2');
        fireEvent.click(screen.getByRole('button', { name: '本地 · 只存到我的站点' }));
        await advance();
        expect(alertText()).toBe(shown);
        expect(nameField().value).toBe('Figma 2');
        expect(urlField().value).toBe('figma.com');
        expect(screen.getByRole('button', { name: '本地 · 只存到我的站点' })).toHaveProperty(
            'disabled',
            false,
        );
        expect(onLocalAdded).not.toHaveBeenCalled();
    });

    it('shows a long name or description whole and refuses it with the limit when adding', async () => {
        shell.answer('user_website_api', mutation('😀'.repeat(40)));
        show({ prefill: { name: '', url: 'figma.com' } });
        const about = screen.getByPlaceholderText(
            '一句话介绍（选填，最多 100 字）',
        ) as HTMLTextAreaElement;
        type(nameField(), '😀'.repeat(41));
        type(about, '字'.repeat(101));
        expect(nameField().value).toBe('😀'.repeat(41));
        expect(about.value).toBe('字'.repeat(101));
        expect(alertText()).toBeNull();

        fireEvent.click(screen.getByRole('button', { name: '本地 · 只存到我的站点' }));
        expect(alertText()).toBe('名称最多 40 个字');
        type(nameField(), '😀'.repeat(40));
        fireEvent.click(screen.getByRole('button', { name: '本地 · 只存到我的站点' }));
        expect(alertText()).toBe('简介最多 100 个字');
        expect(about.value).toBe('字'.repeat(101));
        expect(calls('user_website_api')).toEqual([]);

        type(about, ` ${'字'.repeat(100)} `);
        fireEvent.click(screen.getByRole('button', { name: '本地 · 只存到我的站点' }));
        await advance();
        expect(calls('user_website_api')).toEqual([
            {
                action: 'localAdd',
                item: { name: '😀'.repeat(40), url: 'https://figma.com/', description: '字'.repeat(100) },
                id: null,
            },
        ]);
    });
});
