import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { serveDirectory, type Routes, type StaticServer } from './staticServer';

const harnessRoot = fileURLToPath(new URL('../../test/harness', import.meta.url));

export interface HarnessSite {
    server: StaticServer;
    close(): Promise<void>;
}

/**
 * The test harness page built into a temporary folder and served on loopback together with
 * `routes`; the page takes that server as the product's web site, so the catalogue is
 * fetched from it. The product build in web/dist stays untouched.
 */
export async function serveHarness(routes: Routes): Promise<HarnessSite> {
    const outDir = await mkdtemp(path.join(os.tmpdir(), 'zemlo-harness-'));
    const server = await serveDirectory(outDir, routes);
    try {
        await build({
            configFile: false,
            root: harnessRoot,
            logLevel: 'silent',
            publicDir: false,
            define: { 'import.meta.env.VITE_ZEMLO_SITE_URL': JSON.stringify(server.url) },
            build: { outDir, emptyOutDir: false, minify: false },
        });
    } catch (error) {
        await server.close();
        await rm(outDir, { recursive: true, force: true });
        throw error;
    }
    return {
        server,
        close: async () => {
            await server.close();
            await rm(outDir, { recursive: true, force: true });
        },
    };
}
