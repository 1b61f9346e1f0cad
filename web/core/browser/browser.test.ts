import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { useToastStore } from '../stores/toastStore';
import {
    browserChoices,
    browserLabel,
    loadInstalledBrowsers,
    readBrowserChoice,
    writeBrowserChoice,
} from './browserChoice';
import { openUrlWithBrowser } from './openUrlWithBrowser';

const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)';
const LINUX = 'Mozilla/5.0 (X11; Linux x86_64)';
const FIREFOX = { id: 'firefox', label: 'Firefox', app: '/usr/bin/firefox' };

let shell: FakeShell;

beforeEach(() => {
    localStorage.clear();
    shell = installFakeShell();
    signIn('u1');
    useToastStore.setState({ text: null });
});

afterEach(() => {
    shell.uninstall();
});

describe('browser choices', () => {
    it.each([
        ['Windows with none installed', WINDOWS, [], null],
        ['Windows with Edge and Chrome', WINDOWS, ['edge', 'chrome'], ['system', 'chrome', 'edge']],
        ['elsewhere', LINUX, [], ['system', 'chrome', 'safari', 'firefox', 'edge']],
    ])('%s', (_name, agent, installed, choices) => {
        expect(browserChoices(installed, agent)).toEqual(choices);
    });

    it.each([
        ['system', [], '系统默认'],
        ['firefox', ['firefox'], 'Firefox'],
        ['safari', [], 'Safari（未安装）'],
        ['opera', [], 'opera（未安装）'],
    ])('labels %s', (id, installed, label) => {
        expect(browserLabel(id, installed)).toBe(label);
    });

    it('keeps the choice per user, a blank one reading as the system default', () => {
        writeBrowserChoice('u1', 'firefox');
        writeBrowserChoice(null, '  ');
        expect(readBrowserChoice(' u1 ')).toBe('firefox');
        expect(readBrowserChoice('')).toBe('system');
        expect(localStorage.getItem('zemlo.ui.browser.guest')).toBe('  ');
    });

    it.each([
        ['a failure', () => shell.reject('list_installed_browsers', 'boom')],
        ['an answer that is no list', () => shell.answer('list_installed_browsers', { id: 'x' })],
    ])('counts %s as none installed', async (_name, arrange) => {
        arrange();
        expect(await loadInstalledBrowsers()).toEqual([]);
    });
});

describe('openUrlWithBrowser', () => {
    const opens = () =>
        shell.calls.filter((call) => call.cmd === 'plugin:opener|open_url').map((call) => call.args);

    it('opens with the chosen installed browser', async () => {
        writeBrowserChoice('u1', 'firefox');
        shell.answer('list_installed_browsers', [FIREFOX]);
        shell.answer('plugin:opener|open_url', null);
        await openUrlWithBrowser('  https://zemlo.example/a  ');
        expect(opens()).toEqual([{ url: 'https://zemlo.example/a', with: '/usr/bin/firefox' }]);
        expect(useToastStore.getState().text).toBeNull();
    });

    it('an uninstalled choice opens with the system default', async () => {
        writeBrowserChoice('u1', 'chrome');
        shell.answer('list_installed_browsers', [FIREFOX]);
        shell.answer('plugin:opener|open_url', null);
        await openUrlWithBrowser('https://zemlo.example');
        expect(opens()).toEqual([{ url: 'https://zemlo.example' }]);
    });

    it.each([
        ['the chosen browser failed, the system one opened', 'firefox', [true], '没打开，已用系统浏览器'],
        ['both failed', 'firefox', [false], '没打开'],
        ['the system browser failed', 'system', [], '没打开'],
    ])('tells the user when %s', async (_name, choice, fallbackOk, toast) => {
        writeBrowserChoice('u1', choice);
        shell.answer('list_installed_browsers', [FIREFOX]);
        shell.handle('plugin:opener|open_url', (args) => {
            if (args.with !== undefined || fallbackOk[0] !== true) throw 'failed to start';
            return null;
        });
        await expect(openUrlWithBrowser('https://zemlo.example')).resolves.toBeUndefined();
        expect(useToastStore.getState().text).toBe(toast);
        expect(opens().length).toBe(choice === 'system' ? 1 : 2);
    });

    it('does nothing with an empty link', async () => {
        await openUrlWithBrowser('   ');
        expect(shell.calls).toEqual([]);
    });

    it('in a plain browser opens web links in a new tab', async () => {
        shell.uninstall();
        const open = vi.spyOn(window, 'open').mockReturnValue(null);
        await openUrlWithBrowser('https://zemlo.example');
        await openUrlWithBrowser('javascript:alert(1)');
        expect(open.mock.calls).toEqual([['https://zemlo.example', '_blank', 'noopener,noreferrer']]);
        open.mockRestore();
    });
});
