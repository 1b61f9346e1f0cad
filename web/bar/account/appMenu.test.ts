import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { activateMenuItem, buildAppMenu } from './appMenu';

interface Item {
    kind: string;
    id: string;
    text: string;
    checked: boolean;
    enabled: boolean;
    children: number[];
}

// The shell's menu service as far as the page uses it: items by rid, their texts and marks.
function menuService(shell: FakeShell) {
    const items = new Map<number, Item>();
    // The updates the page sent, as [item id, field].
    const sent: [string, string][] = [];
    let appMenu: number | null = null;
    shell.handle('plugin:menu|new', (args) => {
        const options = (args.options ?? {}) as Record<string, unknown>;
        const rid = items.size + 1;
        items.set(rid, {
            kind: String(args.kind),
            id: typeof options.id === 'string' ? options.id : `menu-${rid}`,
            text: typeof options.text === 'string' ? options.text : '',
            checked: options.checked === true,
            enabled: options.enabled !== false,
            children: [],
        });
        return [rid, items.get(rid)!.id];
    });
    shell.handle('plugin:menu|append', (args) => {
        const list = args.items as [number, string][];
        items.get(Number(args.rid))!.children.push(...list.map(([rid]) => rid));
        return null;
    });
    shell.handle('plugin:menu|set_as_app_menu', (args) => {
        appMenu = Number(args.rid);
        return null;
    });
    for (const [command, field] of [
        ['set_text', 'text'],
        ['set_checked', 'checked'],
        ['set_enabled', 'enabled'],
    ] as const) {
        shell.handle(`plugin:menu|${command}`, (args) => {
            const item = items.get(Number(args.rid))!;
            (item as unknown as Record<string, unknown>)[field] = args[field];
            sent.push([item.id, field]);
            return null;
        });
    }
    const submenu = (text: string) => {
        const root = items.get(appMenu!)!;
        const rid = root.children.find((r) => items.get(r)!.text === text)!;
        return items.get(rid)!.children.map((r) => items.get(r)!);
    };
    const byId = (id: string) => [...items.values()].find((item) => item.id === id)!;
    return {
        submenus: () => items.get(appMenu!)!.children.map((r) => items.get(r)!.text),
        submenu,
        byId,
        sent,
    };
}

describe('the application menu', () => {
    let shell: FakeShell;

    beforeEach(() => {
        localStorage.clear();
        shell = installFakeShell();
        shell.answer('list_installed_browsers', [{ id: 'firefox', label: 'Firefox', app: '/usr/bin/firefox' }]);
        signIn('u1');
        localStorage.setItem('zemlo.ui.color.u1', 'pink');
        localStorage.setItem('zemlo.ui.browser.u1', 'chrome');
    });

    afterEach(() => shell.uninstall());

    it('offers the account settings with the current ones marked', async () => {
        const menu = menuService(shell);
        await buildAppMenu();
        expect(menu.submenus()).toEqual(['Zemlo', '编辑', '颜色', '文字大小', '打开外链用']);
        expect(menu.submenu('Zemlo').map((i) => i.text)).toEqual(['关于 Zemlo', '检查更新', '', '退出']);
        expect(menu.submenu('编辑').map((i) => i.text)).toEqual(['撤销', '重做', '', '剪切', '复制', '粘贴', '全选']);
        expect(menu.submenu('颜色').map((i) => i.text)).toEqual([
            '奶油黄',
            '冰蓝',
            '嫩绿',
            '✓ 粉红',
            '雾霾蓝',
            '浅灰',
        ]);
        expect(menu.submenu('文字大小').map((i) => [i.id, i.checked])).toEqual([
            ['zemlo-font-lg', false],
            ['zemlo-font-md', true],
            ['zemlo-font-sm', false],
        ]);
        // chrome is stored but gone: the mark sits on the system default
        expect(menu.submenu('打开外链用').map((i) => [i.text, i.enabled, i.checked])).toEqual([
            ['系统默认', true, true],
            ['Chrome（未安装）', false, false],
            ['Safari（未安装）', false, false],
            ['Firefox', true, false],
            ['Edge（未安装）', false, false],
        ]);
    });

    it('choosing an item stores it and moves the mark', async () => {
        const menu = menuService(shell);
        await buildAppMenu();
        activateMenuItem('zemlo-color-blue');
        activateMenuItem('zemlo-font-lg');
        activateMenuItem('zemlo-browser-firefox');
        await new Promise((resolve) => setTimeout(resolve, 0));

        expect(localStorage.getItem('zemlo.ui.color.u1')).toBe('blue');
        expect(menu.submenu('颜色').filter((i) => i.text.startsWith('✓')).map((i) => i.id)).toEqual([
            'zemlo-color-blue',
        ]);
        expect(document.documentElement.getAttribute('data-zemlo-font')).toBe('lg');
        expect(menu.submenu('文字大小').filter((i) => i.checked).map((i) => i.id)).toEqual(['zemlo-font-lg']);
        expect(localStorage.getItem('zemlo.ui.browser.u1')).toBe('firefox');
        expect(menu.submenu('打开外链用').filter((i) => i.checked).map((i) => i.id)).toEqual([
            'zemlo-browser-firefox',
        ]);
    });

    it('a refresh sends only what changed, and a chosen item keeps its mark', async () => {
        const menu = menuService(shell);
        const built = await buildAppMenu();
        menu.sent.length = 0;
        await built.refreshBrowsers();
        expect(menu.sent).toEqual([]);

        shell.answer('list_installed_browsers', [
            { id: 'firefox', label: 'Firefox', app: '/usr/bin/firefox' },
            { id: 'edge', label: 'Edge', app: '/usr/bin/microsoft-edge' },
        ]);
        await built.refreshBrowsers();
        expect(menu.sent).toEqual([
            ['zemlo-browser-edge', 'text'],
            ['zemlo-browser-edge', 'enabled'],
        ]);
        expect(menu.byId('zemlo-browser-edge')).toMatchObject({ text: 'Edge', enabled: true, checked: false });

        // The menu flips the mark of the item chosen, also of the one already marked.
        menu.byId('zemlo-browser-system').checked = false;
        activateMenuItem('zemlo-browser-system');
        await vi.waitFor(() => expect(menu.byId('zemlo-browser-system').checked).toBe(true));
    });
});
