import { describe, expect, it } from 'vitest';
import { INITIAL_DOWNLOAD_BUDGET_BYTES, measureBarLoad } from './support/pageLoad';
import { useBuiltPage } from './support/builtPage';


describe('the empty bar’s initial download', () => {
    const built = useBuiltPage();

    it('stays under 250 KB of gzipped script and style; panels load later', async () => {
        const load = await measureBarLoad(built.browser.context, built.server.url, built.shellScript);

        expect(load.files.length).toBeGreaterThan(0);
        expect(load.jsGzipBytes + load.cssGzipBytes).toBeLessThan(INITIAL_DOWNLOAD_BUDGET_BYTES);
        expect(load.barRenderMs).toBeGreaterThan(0);
    });
});
