import { createRequire } from 'node:module';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { createServer, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { normaliseSiteUrl } from './core/config';

// Records the catalogue site's origin beside the page files: the native page protocol names it
// as the one outside address the page may connect to.
function siteOrigin(): Plugin {
    let origin = '';
    return {
        name: 'zemlo-site-origin',
        apply: 'build',
        configResolved(config) {
            const defined = config.define?.['import.meta.env.VITE_ZEMLO_SITE_URL'];
            const raw = typeof defined === 'string' ? (JSON.parse(defined) as string) : config.env.VITE_ZEMLO_SITE_URL;
            origin = new URL(normaliseSiteUrl(raw as string | undefined)).origin;
        },
        generateBundle() {
            this.emitFile({ type: 'asset', fileName: 'site-origin.txt', source: `${origin}\n` });
        },
    };
}

// Writes the bar's first frame into index.html, rendered from the components themselves, so the
// window's first paint needs no script; the page's own render then takes the same place.
function firstFrame(root: string): Plugin {
    return {
        name: 'zemlo-first-frame',
        apply: 'build',
        async transformIndexHtml(html) {
            const placeholder = '<div id="root"></div>';
            if (!html.includes(placeholder)) throw new Error(`index.html lacks ${placeholder}`);
            const server = await createServer({
                configFile: false,
                root,
                logLevel: 'error',
                appType: 'custom',
                server: { middlewareMode: true, hmr: false, ws: false },
                optimizeDeps: { noDiscovery: true, include: [] },
            });
            try {
                const module = (await server.ssrLoadModule('/firstFrame.tsx')) as {
                    renderFirstFrame: () => string;
                };
                return html.replace(placeholder, `<div id="root">${module.renderFirstFrame()}</div>`);
            } finally {
                await server.close();
            }
        },
    };
}

// The page's script is started by first-show.js once the bar's markup is painted (see there), not
// by the page file, where it would run before the first frame.
function scriptAfterFirstFrame(): Plugin {
    const starter = '<script src="/first-show.js" defer></script>';
    return {
        name: 'zemlo-script-after-first-frame',
        apply: 'build',
        transformIndexHtml: {
            order: 'post',
            handler(html) {
                const entry = /<script type="module" crossorigin src="([^"]+)"><\/script>\s*/.exec(html);
                if (!entry || !html.includes(starter)) {
                    throw new Error('index.html lacks its module script or first-show.js');
                }
                const started = starter.replace(' defer>', ` data-main="${entry[1]}" defer>`);
                return html.replace(entry[0], '').replace(starter, started);
            },
        },
    };
}

const root = fileURLToPath(new URL('.', import.meta.url));

// Workers have no document: the Markdown parser's entity decoder is bundled there in the form
// that carries its own table, not the browser form that asks the document to decode.
function workerEntities(): Plugin {
    const decoder = 'decode-named-character-reference';
    // resolved without the "browser" condition
    const standalone = createRequire(import.meta.url).resolve(decoder);
    return {
        name: 'zemlo-worker-entities',
        enforce: 'pre',
        resolveId: (id) => (id === decoder ? standalone : null),
    };
}

export default defineConfig({
    root,
    base: '/',
    plugins: [react(), tailwindcss(), siteOrigin(), firstFrame(root), scriptAfterFirstFrame()],
    worker: { format: 'es', plugins: () => [workerEntities()] },
    build: {
        outDir: 'dist',
        assetsDir: 'assets',
        emptyOutDir: true,
        // Sounds stay files: the page's policy takes media from its own origin only, not data:.
        assetsInlineLimit: (file) => (/\.(m4a|mp3|ogg|wav)$/i.test(file) ? false : undefined),
    },
    test: {
        environment: 'jsdom',
        setupFiles: ['./test/setup.ts'],
        include: ['**/*.test.{ts,tsx}'],
        exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
        // The first test of a file pays for its imports; on a loaded two-core runner that alone
        // can pass the 5 s default.
        testTimeout: 30_000,
        // One worker per core: the default leaves one core free, half the machine on two cores.
        maxWorkers: availableParallelism(),
    },
});
