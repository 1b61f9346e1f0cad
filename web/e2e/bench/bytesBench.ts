// In node: writeImagesPdf of twenty 2 MB JPEGs and stripJpegMetadata of a 24-megapixel JPEG,
// each beside one copy of the same bytes (target ≤ 2x).
// Run with `npx jiti e2e/bench/bytesBench.ts` (bench/image_tools.sh does).
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { writeImagesPdf } from '../../tools/doc/pdf';
import { stripJpegMetadata } from '../../tools/image/exif';
import { median, runBench } from './benchMain';
import { bigJpeg } from './benchPictures';

const RUNS = 15;

function timed(fn: () => unknown): number {
    const start = performance.now();
    fn();
    return performance.now() - start;
}

function compare(name: string, work: () => unknown, copy: () => unknown): void {
    work();
    copy();
    const ours: number[] = [];
    const base: number[] = [];
    for (let i = 0; i < RUNS; i++) {
        ours.push(timed(work));
        base.push(timed(copy));
    }
    const o = median(ours);
    const b = median(base);
    console.log(`${name}: ${o.toFixed(1)} ms | baseline one copy of the bytes ${b.toFixed(1)} ms | ratio ${(o / b).toFixed(2)}x (target ≤ 2x)`);
}

async function main(): Promise<number> {
    const dir = mkdtempSync(path.join(tmpdir(), 'zemlo-bytes-bench-'));
    try {
        // twenty JPEGs of 2 MB: a real header and frame, filled to size
        const head = readFileSync(bigJpeg(dir, 64, 48));
        const jpegs = Array.from({ length: 20 }, (_, i) => {
            const bytes = new Uint8Array(2 * 1024 * 1024);
            bytes.set(head);
            bytes.fill(i, head.length);
            return { jpeg: bytes, width: 4000, height: 3000 };
        });
        compare(
            'writeImagesPdf of twenty 2 MB JPEGs',
            () => writeImagesPdf(jpegs, { pageSize: 'a4' }),
            () => Buffer.concat(jpegs.map((image) => image.jpeg)),
        );

        const big = new Uint8Array(readFileSync(bigJpeg(dir)));
        console.log(`  (24-megapixel JPEG: ${(big.length / 1024 / 1024).toFixed(1)} MB)`);
        compare('stripJpegMetadata of a 24-megapixel JPEG', () => stripJpegMetadata(big), () => big.slice());
        return 0;
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}

runBench('image bytes bench', main);
