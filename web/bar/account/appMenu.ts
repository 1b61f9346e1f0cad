import {
    browserApps,
    browserLabel,
    loadInstalledBrowsers,
    readBrowserChoice,
    usableChoice,
    writeBrowserChoice,
} from '../../core/browser/browserChoice';
import { currentUserId } from '../../core/session';
import {
    appendMenuItems,
    newMenuItem,
    setAsAppMenu,
    setMenuItemChecked,
    setMenuItemEnabled,
    setMenuItemText,
    type MenuHandle,
    type MenuItemOptions,
} from '../../core/shell/menu';
import { showToast } from '../../core/stores/toastStore';
import {
    panelColorPresets,
    type FontSize,
    type PanelColorId,
} from '../../core/theme/panelColors';
import {
    readFontSize,
    readPanelColorPreference,
    setFontSize,
    setPanelColor,
} from '../../core/theme/preferences';
import { manualCheckWithReport } from '../../core/updater/updaterStore';

const FONT_ITEMS: { id: FontSize; text: string }[] = [
    { id: 'lg', text: '大' },
    { id: 'md', text: '中' },
    { id: 'sm', text: '小' },
];
const BROWSER_IDS = ['system', ...browserApps.map((app) => app.id)];

interface BrowserItemState {
    text: string;
    enabled: boolean;
    checked: boolean;
}

// The shell's menu service draws nothing on its own; a click reaches the page by the item's id.
const actions = new Map<string, () => void>();

/** Runs the action of the application-menu item with this id. */
export function activateMenuItem(id: string): boolean {
    const action = actions.get(id);
    action?.();
    return action !== undefined;
}

function swatch(hex: string): MenuItemOptions['icon'] {
    const n = parseInt(hex.slice(1), 16);
    const pixel = [(n >> 16) & 255, (n >> 8) & 255, n & 255, 255];
    return { rgba: Array.from({ length: 14 * 14 }, () => pixel).flat(), width: 14, height: 14 };
}

export interface AppMenu {
    /** Colour labels, font checks and browser items of the user now signed in. */
    refreshPersonal(): Promise<void>;
    refreshBrowsers(): Promise<void>;
}

export async function buildAppMenu(): Promise<AppMenu> {
    const item = async (
        kind: MenuHandle['kind'],
        options: MenuItemOptions,
        action?: () => void,
    ): Promise<MenuHandle> => {
        const handle = await newMenuItem(kind, options);
        if (action && options.id) actions.set(options.id, action);
        return handle;
    };
    const submenu = async (text: string, items: MenuHandle[]) => {
        const menu = await item('Submenu', { text });
        await appendMenuItems(menu, items);
        return menu;
    };
    const standard = (name: string, text?: string) =>
        item('Predefined', text === undefined ? { item: name } : { item: name, text });

    const app = await submenu('Zemlo', [
        await item('Predefined', { item: { About: { name: 'Zemlo' } }, text: '关于 Zemlo' }),
        await item('MenuItem', { id: 'zemlo-check-update', text: '检查更新' }, () => {
            void manualCheckWithReport(showToast);
        }),
        await standard('Separator'),
        await standard('Quit', '退出'),
    ]);
    const edit = await submenu('编辑', [
        await standard('Undo', '撤销'),
        await standard('Redo', '重做'),
        await standard('Separator'),
        await standard('Cut', '剪切'),
        await standard('Copy', '复制'),
        await standard('Paste', '粘贴'),
        await standard('SelectAll', '全选'),
    ]);

    const colorItems = new Map<PanelColorId, MenuHandle>();
    const fontItems = new Map<FontSize, MenuHandle>();
    const browserItems = new Map<string, MenuHandle>();

    const relabelColors = async () => {
        const current = readPanelColorPreference(currentUserId());
        for (const preset of panelColorPresets) {
            const handle = colorItems.get(preset.id);
            if (handle) {
                const mark = preset.id === current ? '✓ ' : '';
                await setMenuItemText(handle, `${mark}${preset.label}`);
            }
        }
    };
    const checkFont = async () => {
        const current = readFontSize(currentUserId());
        for (const { id } of FONT_ITEMS) {
            const handle = fontItems.get(id);
            if (handle) await setMenuItemChecked(handle, id === current);
        }
    };
    // What each browser item shows: the refresh at every focus gain sends only what changed,
    // since the click that focuses the window is often one that opens a panel.
    const browserShown = new Map<string, BrowserItemState>();
    const browserState = (id: string, installed: string[], choice: string): BrowserItemState => ({
        text: browserLabel(id, installed),
        enabled: id === 'system' || installed.includes(id),
        checked: id === choice,
    });
    const refreshBrowsers = async () => {
        try {
            const uid = currentUserId();
            const installed = (await loadInstalledBrowsers()).map((browser) => browser.id);
            const stored = readBrowserChoice(uid);
            const choice = usableChoice(stored, installed);
            if (choice !== stored) writeBrowserChoice(uid, choice);
            for (const id of BROWSER_IDS) {
                const handle = browserItems.get(id);
                if (!handle) continue;
                const next = browserState(id, installed, choice);
                const shown = browserShown.get(id);
                browserShown.delete(id);
                if (shown?.text !== next.text) await setMenuItemText(handle, next.text);
                if (shown?.enabled !== next.enabled) await setMenuItemEnabled(handle, next.enabled);
                if (shown?.checked !== next.checked) await setMenuItemChecked(handle, next.checked);
                browserShown.set(id, next);
            }
        } catch (error) {
            console.warn('[menu] 刷新外链浏览器失败', error);
        }
    };

    const current = readPanelColorPreference(currentUserId());
    for (const preset of panelColorPresets) {
        const id = `zemlo-color-${preset.id}`;
        const text = `${preset.id === current ? '✓ ' : ''}${preset.label}`;
        const handle = await item('Icon', { id, text, icon: swatch(preset.background) }, () => {
            setPanelColor(preset.id, currentUserId());
            void relabelColors();
        });
        colorItems.set(preset.id, handle);
    }
    const colors = await submenu('颜色', [...colorItems.values()]);

    const font = readFontSize(currentUserId());
    for (const { id, text } of FONT_ITEMS) {
        const options = { id: `zemlo-font-${id}`, text, checked: id === font };
        const handle = await item('Check', options, () => {
            setFontSize(id, currentUserId());
            void checkFont();
        });
        fontItems.set(id, handle);
    }
    const fonts = await submenu('文字大小', [...fontItems.values()]);

    const installed = (await loadInstalledBrowsers()).map((browser) => browser.id);
    const choice = usableChoice(readBrowserChoice(currentUserId()), installed);
    for (const id of BROWSER_IDS) {
        const state = browserState(id, installed, choice);
        const handle = await item('Check', { id: `zemlo-browser-${id}`, ...state }, () => {
            // The menu flips a check item's mark itself when it is chosen.
            browserShown.delete(id);
            writeBrowserChoice(currentUserId(), id);
            void refreshBrowsers();
        });
        browserItems.set(id, handle);
        browserShown.set(id, state);
    }
    const browsers = await submenu('打开外链用', [...browserItems.values()]);

    const root = await item('Menu', {});
    await appendMenuItems(root, [app, edit, colors, fonts, browsers]);
    await setAsAppMenu(root);

    return {
        async refreshPersonal() {
            await relabelColors();
            await checkFont();
            await refreshBrowsers();
        },
        refreshBrowsers,
    };
}
