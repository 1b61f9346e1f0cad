// The picture tools in Chromium, each beside a baseline measured in the same run:
// image-compress of a 24-megapixel JPEG and image-pdf of twenty 12-megapixel pictures beside the
// bare decode–draw–encode of the same files on the page (target ≤ 1.25x), with the longest
// page-thread task while the tool works (target ≤ 0.25x of that baseline); qr-decode of a
// 24-megapixel picture, longest task beside jsQR over its pixels on the page (target ≤ 0.1x).
// Run with `npx jiti e2e/bench/imageBench.ts` after `npm run build` (bench/image_tools.sh does).
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import QRCode from 'qrcode';
import type { Page } from 'playwright-core';
import { openBarPage } from '../support/barPage';
import { launchChromium } from '../support/chromium';
import { buildFakeShellScript } from '../support/fakeShellScript';
import { serveDirectory } from '../support/staticServer';
import { openTool, openToolsPanel } from '../support/toolsPage';
import { bigJpeg } from './benchPictures';
import { median, runBench } from './benchMain';

const RUNS = Number(process.env.ZEMLO_BENCH_RUNS ?? 3);
const distDir = fileURLToPath(new URL('../../dist', import.meta.url));

declare global {
    interface Window {
        __longest?: number;
        __benchFiles?(): File[];
    }
}

// Long tasks (50 ms and more) on the page thread from now on; the longest so far in __longest.
async function watchLongTasks(page: Page): Promise<void> {
    await page.evaluate(() => {
        window.__longest = 0;
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest ?? 0, entry.duration);
        }).observe({ type: 'longtask' });
    });
}

const longest = (page: Page) => page.evaluate(() => window.__longest ?? 0);
const resetLongest = (page: Page) => page.evaluate(() => void (window.__longest = 0));

// A file input of our own that holds the bench's files for the baselines.
async function benchFiles(page: Page, files: string[]): Promise<void> {
    await page.evaluate(() => {
        const input = document.createElement('input');
        input.type = 'file';
        input.multiple = true;
        input.id = 'bench-files';
        input.hidden = true;
        document.body.append(input);
        window.__benchFiles = () => Array.from(input.files ?? []);
    });
    await page.setInputFiles('#bench-files', files);
}

// The plain pipeline on the page thread: decode, draw on white, encode as JPEG.
const bareEncode = (page: Page, quality: number) =>
    page.evaluate(async (q) => {
        const start = performance.now();
        for (const file of window.__benchFiles!()) {
            const bitmap = await createImageBitmap(file);
            const canvas = document.createElement('canvas');
            canvas.width = bitmap.width;
            canvas.height = bitmap.height;
            const ctx = canvas.getContext('2d')!;
            ctx.fillStyle = '#fff';
            ctx.fillRect(0, 0, canvas.width, canvas.height);
            ctx.drawImage(bitmap, 0, 0);
            bitmap.close();
            const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', q));
            await blob!.arrayBuffer();
            canvas.width = 0;
        }
        return performance.now() - start;
    }, quality);

// Milliseconds from the tool's file input taking the files until `selector` appears.
async function timeTool(page: Page, files: string[], selector: string, act?: () => Promise<void>): Promise<number> {
    await page.evaluate(() => {
        document.addEventListener(
            'change',
            () => {
                (window as { __started?: number }).__started = performance.now();
            },
            { capture: true, once: true },
        );
    });
    if (act) {
        await act();
    } else {
        await page.locator('[data-tool-body] input[type=file]').setInputFiles(files);
    }
    await page.waitForSelector(selector, { timeout: 300_000 });
    return page.evaluate(() => performance.now() - ((window as { __started?: number }).__started ?? 0));
}

function report(name: string, ms: number, base: number, long: number, longTarget: number, baseName: string) {
    console.log(
        `${name}: ${ms.toFixed(0)} ms | baseline ${baseName} ${base.toFixed(0)} ms | ratio ${(ms / base).toFixed(2)}x (target ≤ 1.25x)` +
            ` | longest page task ${long.toFixed(0)} ms = ${(long / base).toFixed(3)}x of baseline (target ≤ ${longTarget}x)`,
    );
}

async function main(): Promise<number> {
    if (!existsSync(`${distDir}/index.html`)) {
        console.error('image bench: web/dist is missing; run `npm run build` first');
        return 1;
    }
    const dir = mkdtempSync(path.join(tmpdir(), 'zemlo-image-bench-'));
    const shellScript = await buildFakeShellScript();
    const server = await serveDirectory(distDir);
    const browser = await launchChromium({ width: 1080, height: 760 });
    try {
        const big = bigJpeg(dir);
        const twelve = bigJpeg(dir, 4000, 3000);
        const twenty = Array.from({ length: 20 }, (_, i) => {
            const file = path.join(dir, `picture-${i}.jpg`);
            copyFileSync(twelve, file);
            return file;
        });
        await QRCode.toFile(path.join(dir, 'qr.png'), 'https://example.com/bench', { width: 600 });
        const bigQr = path.join(dir, 'big-qr.png');
        execFileSync('convert', ['-size', '6000x4000', 'xc:white', path.join(dir, 'qr.png'), '-geometry', '+2700+1700', '-composite', bigQr]);

        const { page } = await openBarPage(browser.context, server.url, shellScript, {
            window: {},
            answers: { 'plugin:clipboard-manager|read_text': null },
        });
        await openToolsPanel(page);
        await benchFiles(page, [big]);
        await watchLongTasks(page);

        // image-compress, opened afresh for each run so every run waits for its own result link
        const compress: number[] = [];
        const compressLong: number[] = [];
        const bare: number[] = [];
        for (let run = 0; run < RUNS; run++) {
            await openTool(page, '图片压缩');
            await resetLongest(page);
            compress.push(await timeTool(page, [big], 'a:has-text("下载结果")'));
            compressLong.push(await longest(page));
            await page.getByRole('button', { name: '返回列表' }).click();
            bare.push(await bareEncode(page, 0.7));
        }
        report('image-compress of a 24-megapixel JPEG', median(compress), median(bare), Math.max(...compressLong), 0.25, 'bare decode–draw–encode');

        // image-pdf
        await page.evaluate(() => document.getElementById('bench-files')?.remove());
        await benchFiles(page, twenty);
        const pdf: number[] = [];
        const pdfLong: number[] = [];
        const pdfBare: number[] = [];
        for (let run = 0; run < RUNS; run++) {
            await openTool(page, '图片 → PDF');
            await page.locator('[data-tool-body] input[type=file]').setInputFiles(twenty);
            await page.getByRole('list', { name: '图片列表' }).getByRole('listitem').nth(19).waitFor({ timeout: 300_000 });
            await resetLongest(page);
            const download = page.waitForEvent('download', { timeout: 300_000 });
            pdf.push(
                await timeTool(page, [], '[role=status]:has-text("已生成并下载")', async () => {
                    await page.evaluate(() => {
                        (window as { __started?: number }).__started = performance.now();
                        Array.from(document.querySelectorAll('button')).find((b) => b.textContent === '生成 PDF 并下载')!.click();
                    });
                }),
            );
            pdfLong.push(await longest(page));
            await (await download).delete();
            await page.getByRole('button', { name: '返回列表' }).click();
            pdfBare.push(await bareEncode(page, 0.85));
        }
        report('image-pdf of twenty 12-megapixel pictures', median(pdf), median(pdfBare), Math.max(...pdfLong), 0.25, 'bare decode–draw–encode');

        // qr-decode: the worker against jsQR over the same pixels on the page thread
        const jsqr = readFileSync(createRequire(import.meta.url).resolve('jsqr/dist/jsQR.js'), 'utf8');
        await page.evaluate(jsqr); // a tag of its own would be refused by the page's policy
        await page.evaluate(() => document.getElementById('bench-files')?.remove());
        await benchFiles(page, [bigQr]);
        const decodeLong: number[] = [];
        const jsqrTimes: number[] = [];
        const decodeTimes: number[] = [];
        for (let run = 0; run < RUNS; run++) {
            // A fresh tool each run: the result on show is React's; taking it out by hand broke the tool.
            await openTool(page, '二维码识别');
            await resetLongest(page);
            decodeTimes.push(await timeTool(page, [bigQr], 'output[aria-label="识别结果"]'));
            decodeLong.push(await longest(page));
            await page.getByRole('button', { name: '返回列表' }).click();
            jsqrTimes.push(
                await page.evaluate(async () => {
                    const bitmap = await createImageBitmap(window.__benchFiles!()[0]!);
                    const canvas = document.createElement('canvas');
                    canvas.width = bitmap.width;
                    canvas.height = bitmap.height;
                    const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
                    ctx.drawImage(bitmap, 0, 0);
                    const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
                    const start = performance.now();
                    const code = (window as unknown as { jsQR(d: Uint8ClampedArray, w: number, h: number): { data: string } | null }).jsQR(
                        pixels.data,
                        pixels.width,
                        pixels.height,
                    );
                    if (!code) throw new Error('jsQR found no code');
                    return performance.now() - start;
                }),
            );
        }
        const base = median(jsqrTimes);
        const long = Math.max(...decodeLong);
        console.log(
            `qr-decode of a 24-megapixel picture: ${median(decodeTimes).toFixed(0)} ms in all` +
                ` | baseline jsQR over its pixels on the page thread ${base.toFixed(0)} ms` +
                ` | longest page task ${long.toFixed(0)} ms = ${(long / base).toFixed(3)}x (target ≤ 0.1x)`,
        );
        return 0;
    } finally {
        await browser.close();
        await server.close();
        rmSync(dir, { recursive: true, force: true });
    }
}

runBench('image bench', main);
