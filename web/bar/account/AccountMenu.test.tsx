import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import { useToastStore } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { AccountMenu } from './AccountMenu';

let shell: FakeShell;
const toast = () => useToastStore.getState().text;

async function openMenu(onSignOut = vi.fn()) {
    const view = render(<AccountMenu currentVersion="1.0.0" onSignOut={onSignOut} />);
    await act(() => Promise.resolve());
    return view;
}

beforeEach(() => {
    localStorage.clear();
    shell = installFakeShell();
    shell.answer('list_installed_browsers', [{ id: 'chrome', label: 'Chrome', app: '/opt/chrome' }]);
    shell.answer('plugin:autostart|is_enabled', false);
    signIn('u1', 'lin@example.com');
    useToastStore.setState({ text: null });
    useUiStore.setState({ isAccountMenuOpen: true, isOccupationPickerOpen: false });
});

afterEach(() => {
    shell.uninstall();
    vi.unstubAllGlobals();
});

describe('the account menu', () => {
    it('replaces a stored browser that is no longer installed with the system default', async () => {
        localStorage.setItem('zemlo.ui.browser.u1', 'firefox');
        await openMenu();
        expect(localStorage.getItem('zemlo.ui.browser.u1')).toBe('system');
        expect(screen.getByRole('radio', { name: '系统默认' }).getAttribute('aria-checked')).toBe('true');
        expect((screen.getByRole('radio', { name: 'Firefox（未安装）' }) as HTMLButtonElement).disabled).toBe(true);

        fireEvent.click(screen.getByRole('radio', { name: 'Chrome' }));
        expect(localStorage.getItem('zemlo.ui.browser.u1')).toBe('chrome');
    });

    it('on Windows without a known browser leaves the choice out', async () => {
        vi.stubGlobal('navigator', { ...navigator, userAgent: 'Mozilla/5.0 (Windows NT 10.0)' });
        shell.answer('list_installed_browsers', []);
        await openMenu();
        expect(screen.queryByText('打开外链用')).toBeNull();
    });

    it('stores colour and font size for the user and announces them', async () => {
        const colours: unknown[] = [];
        const onColour = (e: Event) => colours.push((e as CustomEvent).detail);
        window.addEventListener('zemlo-panel-color', onColour);
        await openMenu();

        fireEvent.click(screen.getByRole('button', { name: '蓝色' }));
        expect(colours).toEqual([{ colorId: 'blue', target: 'global' }]);
        expect(localStorage.getItem('zemlo.ui.color.u1')).toBe('blue');
        expect(screen.getByRole('button', { name: '蓝色' }).getAttribute('aria-pressed')).toBe('true');

        fireEvent.click(screen.getByRole('button', { name: '大' }));
        expect(document.documentElement.getAttribute('data-zemlo-font')).toBe('lg');
        expect(localStorage.getItem('zemlo.ui.fontSize.u1')).toBe('lg');
        window.removeEventListener('zemlo-panel-color', onColour);
    });

    it('keeps launch at login as it was when switching fails', async () => {
        shell.reject('plugin:autostart|enable', 'cannot write the entry');
        await openMenu();
        const toggle = screen.getByRole('switch', { name: '开机自启' });
        fireEvent.click(toggle);
        await act(() => Promise.resolve());
        expect(toast()).toBe('开机自启设置失败');
        expect(toggle.getAttribute('aria-checked')).toBe('false');
        expect(toggle.textContent).toBe('关');
    });

    it('refreshes the catalogue and tells the result', async () => {
        const real = useCatalogStore.getState().checkCatalogUpdate;
        useCatalogStore.setState({
            checkCatalogUpdate: () => Promise.resolve({ version: 'v9', updatedAt: '2026-05-01' }),
        });
        await openMenu();
        fireEvent.click(screen.getByRole('button', { name: /检查目录更新/ }));
        await act(() => Promise.resolve());
        expect(toast()).toBe('目录已更新到 2026-05-01');
        expect(screen.getByText('2026-05-01')).toBeTruthy();

        useCatalogStore.setState({ checkCatalogUpdate: () => Promise.reject(new Error('HTTP 500')) });
        fireEvent.click(screen.getByRole('button', { name: /检查目录更新/ }));
        await act(() => Promise.resolve());
        expect(toast()).toBe('目录更新失败，请稍后再试');
        useCatalogStore.setState({ checkCatalogUpdate: real });
    });

    it('offers the preferences and sign-out to a signed-in user only', async () => {
        const onSignOut = vi.fn();
        const { unmount } = await openMenu(onSignOut);
        expect(screen.getByTitle('lin@example.com')).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: '退出登录' }));
        expect(onSignOut).toHaveBeenCalledTimes(1);
        fireEvent.click(screen.getByRole('button', { name: /偏好设置/ }));
        expect(useUiStore.getState()).toMatchObject({
            isOccupationPickerOpen: true,
            occupationPickerMode: 'edit',
        });
        unmount();

        signIn(null);
        await openMenu();
        expect(screen.queryByRole('button', { name: '退出登录' })).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: '点击登录' }));
        expect(useUiStore.getState().isLoginPanelOpen).toBe(true);
    });

    it('in a plain browser has no launch-at-login or update items and asks nothing of them', async () => {
        shell.uninstall();
        await openMenu();
        expect(screen.queryByText('开机自启')).toBeNull();
        expect(screen.queryByText('检查更新')).toBeNull();
        expect(shell.calls).toEqual([]);
    });
});
