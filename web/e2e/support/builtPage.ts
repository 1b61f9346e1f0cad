import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll } from 'vitest';
import { launchChromium, type Chromium } from './chromium';
import { buildFakeShellScript } from './fakeShellScript';
import { serveDirectory, type StaticServer } from './staticServer';

export const distDir = fileURLToPath(new URL('../../dist', import.meta.url));

export interface BuiltPage {
    server: StaticServer;
    browser: Chromium;
    shellScript: string;
}

// Serves the built page on loopback and opens Debian's Chromium for the tests of one file;
// the fields are filled once the file's tests start.
export function useBuiltPage(): BuiltPage {
    const page = {} as BuiltPage;
    beforeAll(async () => {
        if (!existsSync(`${distDir}/index.html`)) {
            throw new Error('web/dist is missing: run `npm run build` before the browser tests');
        }
        page.shellScript = await buildFakeShellScript();
        page.server = await serveDirectory(distDir);
        page.browser = await launchChromium();
    });
    afterAll(async () => {
        await page.browser?.close();
        await page.server?.close();
    });
    return page;
}
