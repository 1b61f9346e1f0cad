// The page's start in Chromium, each figure beside a baseline measured in the same run:
// the empty bar's initial download (script and style, gzip) against its budget, and the
// time from navigation to the bar's first render (its pixels painted, from the page file's
// first frame) and to the page's own render of it, both against a blank page's first paint.
// Then opening the notebook's calendar tab over many records (see notebookBench.ts) and
// workday counting of the date module (see datesBench.ts).
// Run with `npm run bench:page` after `npm run build`.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { median, runBench } from './benchMain';
import { launchChromium } from '../support/chromium';
import { benchWorkdays } from './datesBench';
import { benchCalendarTab } from './notebookBench';
import { buildFakeShellScript } from '../support/fakeShellScript';
import {
    BLANK_PAGE,
    INITIAL_DOWNLOAD_BUDGET_BYTES,
    measureBarLoad,
    measureBlankPaint,
    type PageLoad,
} from '../support/pageLoad';
import { serveDirectory } from '../support/staticServer';

const RUNS = Number(process.env.ZEMLO_BENCH_RUNS ?? 7);
const distDir = fileURLToPath(new URL('../../dist', import.meta.url));

const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;

async function main(): Promise<number> {
    if (!existsSync(`${distDir}/index.html`)) {
        console.error('page bench: web/dist is missing; run `npm run build` first');
        return 1;
    }
    const shellScript = await buildFakeShellScript();
    const server = await serveDirectory(distDir, {
        '/__blank.html': () => ({
            status: 200,
            body: BLANK_PAGE,
            headers: { 'content-type': 'text/html; charset=utf-8' },
        }),
    });
    const browser = await launchChromium();
    try {
        // One warm-up of each, so the first run does not pay for the browser's own start.
        await measureBarLoad(browser.context, server.url, shellScript);
        await measureBlankPaint(browser.context, `${server.url}__blank.html`);

        const loads: PageLoad[] = [];
        const blank: number[] = [];
        for (let run = 0; run < RUNS; run++) {
            loads.push(await measureBarLoad(browser.context, server.url, shellScript));
            blank.push(await measureBlankPaint(browser.context, `${server.url}__blank.html`));
        }

        const first = loads[0]!;
        // What the bar needs to come alive: the files asked for before the page renders it.
        // Whatever the page loads after that frame (the layers for a toast, say) is reported beside it.
        const sum = (files: PageLoad['files']) => files.reduce((n, f) => n + f.gzipBytes, 0);
        const drawn = first.files.filter((f) => f.beforeRender);
        const later = sum(first.files.filter((f) => !f.beforeRender));
        const initial = sum(drawn);
        const drawnOf = (kind: 'js' | 'css') => sum(drawn.filter((f) => f.kind === kind));
        const render = median(loads.map((l) => l.barRenderMs));
        const live = median(loads.map((l) => l.barLiveMs));
        const paint = median(loads.map((l) => l.firstPaintMs));
        const baseline = median(blank);
        console.log(
            `page initial download (JS+CSS, gzip, asked for before the page renders the bar): ` +
                `${kb(initial)} (js ${kb(drawnOf('js'))}, css ${kb(drawnOf('css'))}, ` +
                `${drawn.length} files; after that render ${kb(later)} more)` +
                ` | budget ${kb(INITIAL_DOWNLOAD_BUDGET_BYTES)}` +
                ` | ${((initial / INITIAL_DOWNLOAD_BUDGET_BYTES) * 100).toFixed(0)}% of budget`,
        );
        console.log(
            `page navigation → bar first render: ${render.toFixed(1)} ms (first paint ` +
                `${paint.toFixed(1)} ms, median of ${RUNS})` +
                ` | baseline blank page first paint ${baseline.toFixed(1)} ms` +
                ` | ratio ${(render / baseline).toFixed(1)}x (target ≤ 2.5x)`,
        );
        console.log(
            `page navigation → page's own render of the bar: ${live.toFixed(1)} ms (median of ${RUNS})` +
                ` | baseline blank page first paint ${baseline.toFixed(1)} ms` +
                ` | ratio ${(live / baseline).toFixed(1)}x`,
        );
        const calendarOk = await benchCalendarTab(browser.context, server.url, shellScript, RUNS, median);
        return initial < INITIAL_DOWNLOAD_BUDGET_BYTES && calendarOk ? 0 : 1;
    } finally {
        await browser.close();
        await server.close();
    }
}

runBench('page bench', async () => {
    const code = await main();
    return benchWorkdays(50, median) ? code : 1;
});
