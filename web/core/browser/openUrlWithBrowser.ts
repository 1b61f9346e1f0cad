import { isDesktopShell } from '../invoke';
import { currentUserId } from '../session';
import { openUrl } from '../shell/opener';
import { showToast } from '../stores/toastStore';
import { loadInstalledBrowsers, readBrowserChoice } from './browserChoice';

function openInPreview(url: string): void {
    try {
        const { protocol } = new URL(url);
        if (protocol === 'http:' || protocol === 'https:') {
            window.open(url, '_blank', 'noopener,noreferrer');
        }
    } catch {
        // not a link
    }
}

/** Opens a link with the user's chosen browser, falling back to the system's; never rejects. */
export async function openUrlWithBrowser(url: string): Promise<void> {
    const target = url.trim();
    if (target === '') return;
    // A plain browser previewing the page has no shell to open links with.
    if (!isDesktopShell()) {
        openInPreview(target);
        return;
    }
    const choice = readBrowserChoice(currentUserId());
    const installed = await loadInstalledBrowsers();
    const app =
        choice === 'system' ? undefined : installed.find((browser) => browser.id === choice)?.app;
    try {
        await openUrl(target, app);
        return;
    } catch {
        // try the system browser below, when a chosen one failed
    }
    if (!app) {
        showToast('没打开');
        return;
    }
    try {
        await openUrl(target);
        showToast('没打开，已用系统浏览器');
    } catch {
        showToast('没打开');
    }
}
