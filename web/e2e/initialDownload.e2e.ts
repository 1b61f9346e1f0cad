import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type Chromium } from './support/chromium';
import { buildFakeShellScript } from './support/fakeShellScript';
import { INITIAL_DOWNLOAD_BUDGET_BYTES, measureBarLoad } from './support/pageLoad';
import { serveDirectory, type StaticServer } from './support/staticServer';

const distDir = fileURLToPath(new URL('../dist', import.meta.url));

describe('the empty bar’s initial download', () => {
    let server: StaticServer;
    let browser: Chromium;
    let shellScript: string;

    beforeAll(async () => {
        if (!existsSync(`${distDir}/index.html`)) {
            throw new Error('web/dist is missing: run `npm run build` before the browser tests');
        }
        shellScript = await buildFakeShellScript();
        server = await serveDirectory(distDir);
        browser = await launchChromium();
    });

    afterAll(async () => {
        await browser?.close();
        await server?.close();
    });

    it('stays under 250 KB of gzipped script and style; panels load later', async () => {
        const load = await measureBarLoad(browser.context, server.url, shellScript);

        expect(load.files.length).toBeGreaterThan(0);
        expect(load.jsGzipBytes + load.cssGzipBytes).toBeLessThan(INITIAL_DOWNLOAD_BUDGET_BYTES);
        expect(load.barRenderMs).toBeGreaterThan(0);
    });
});
