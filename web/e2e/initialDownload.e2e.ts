import { describe, expect, it } from 'vitest';
import { INITIAL_DOWNLOAD_BUDGET_BYTES, initialDownloadBytes, measureBarLoad } from './support/pageLoad';
import { callsOf, openBarPage, SHELL_BASICS } from './support/barPage';
import { useBuiltPage } from './support/builtPage';

declare global {
    interface Window {
        __askedToShowAt?: number;
    }
}

describe('the empty bar’s start', () => {
    const built = useBuiltPage();

    it('stays under 110 KB of gzipped script and style before the bar renders; the panels come after', async () => {
        const load = await measureBarLoad(built.browser.context, built.server.url, built.shellScript);

        const before = load.files.filter((file) => file.beforeRender);
        expect(before.length).toBeGreaterThan(0);
        expect(initialDownloadBytes(load)).toBeLessThan(INITIAL_DOWNLOAD_BUDGET_BYTES);
        expect(before.map((file) => file.url).filter((url) => /Panel|Layers|lunar/.test(url))).toEqual([]);
        expect(load.barRenderMs).toBeGreaterThan(0);
    });

    it('asks to show the bar painted from the page file before the page’s script is fetched', async () => {
        const { page, problems } = await openBarPage(built.browser.context, built.server.url, built.shellScript, {
            answers: SHELL_BASICS,
            setUp: async (page) => {
                await page.addInitScript(() => {
                    const ipc = window.__zemloIpc!;
                    const invoke = ipc.invoke.bind(ipc);
                    ipc.invoke = (cmd, args) => {
                        if (cmd === 'window_ready_show') {
                            window.__askedToShowAt ??= performance.now();
                        }
                        return invoke(cmd, args);
                    };
                });
            },
        });
        try {
            await page.waitForSelector('[data-component="NAV-001"]');
            const times = await page.evaluate(() => ({
                asked: window.__askedToShowAt ?? NaN,
                script:
                    performance
                        .getEntriesByType('resource')
                        .find((entry) => /\/assets\/index-[^/]*\.js$/.test(entry.name))?.startTime ?? NaN,
            }));
            expect(times.script).toBeGreaterThanOrEqual(times.asked);
            expect(await callsOf(page, 'window_ready_show')).toHaveLength(1);
            expect(problems).toEqual([]);
        } finally {
            await page.close();
        }
    });
});
