import { describe, expect, it } from 'vitest';
import { INITIAL_DOWNLOAD_BUDGET_BYTES, initialDownloadBytes, measureBarLoad } from './support/pageLoad';
import { useBuiltPage } from './support/builtPage';

describe('the empty bar’s initial download', () => {
    const built = useBuiltPage();

    it('stays under 110 KB of gzipped script and style before the bar renders; the panels come after', async () => {
        const load = await measureBarLoad(built.browser.context, built.server.url, built.shellScript);

        const before = load.files.filter((file) => file.beforeRender);
        expect(before.length).toBeGreaterThan(0);
        expect(initialDownloadBytes(load)).toBeLessThan(INITIAL_DOWNLOAD_BUDGET_BYTES);
        expect(before.map((file) => file.url).filter((url) => /Panel|Layers|lunar/.test(url))).toEqual([]);
        expect(load.barRenderMs).toBeGreaterThan(0);
    });
});
