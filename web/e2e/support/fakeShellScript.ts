import { fileURLToPath } from 'node:url';
import { build, type Rolldown } from 'vite';

const webRoot = fileURLToPath(new URL('../..', import.meta.url));
const entry = fileURLToPath(new URL('../../test/fakeShell.browser.ts', import.meta.url));

/** The fake shell as one classic script, for `page.addInitScript`. */
export async function buildFakeShellScript(): Promise<string> {
    const result = await build({
        configFile: false,
        root: webRoot,
        logLevel: 'silent',
        publicDir: false,
        build: {
            write: false,
            minify: false,
            copyPublicDir: false,
            emptyOutDir: false,
            lib: { entry, formats: ['iife'], name: 'zemloFakeShell', fileName: 'fake-shell' },
        },
    });
    const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
    const chunk = outputs.flatMap((output) => output.output).find((item) => item.type === 'chunk');
    if (!chunk || chunk.type !== 'chunk') throw new Error('fake shell build produced no script');
    return chunk.code;
}
