// Two costs of the encoding and cron tools, each beside a baseline measured in the same run:
// (a) `nextCronRun` of a six-field expression whose seconds never match, a full year's scan,
//     beside a bare loop over the same 527,040 minutes reading the same local fields;
// (b) `file-hash` MD5 of a 64 MiB file on disk read in 4 MiB slices (positioned reads off the
//     script thread, as a webview reads a picked file) beside js-md5 over the same bytes in
//     memory.
// Run with `npx jiti e2e/bench/cronFileHashBench.ts` (scripts/bench does).
import { mkdtemp, open, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { md5 } from 'js-md5';
import { nextCronRun, SEARCH_MINUTES } from '../../tools/cron/cronEngine';
import { md5OfFile, type HashableFile } from '../../tools/encode/fileHash';
import { median, runBench } from './benchMain';

const CRON_TARGET = 2;
const MD5_TARGET = 1.3;
const START = new Date(2026, 0, 1, 12, 0, 0);

function bareMinuteScan(start: Date): number {
    const probe = new Date(start.getTime());
    probe.setSeconds(0, 0);
    const from = probe.getTime() + 60_000;
    let sum = 0;
    for (let i = 0; i < SEARCH_MINUTES; i++) {
        probe.setTime(from + i * 60_000);
        sum += probe.getMinutes() + probe.getHours() + probe.getDate() + probe.getMonth() + probe.getDay();
    }
    return sum;
}

async function timed(run: () => unknown): Promise<number> {
    const start = performance.now();
    await run();
    return performance.now() - start;
}

async function interleave(
    runs: number,
    subject: () => unknown,
    baseline: () => unknown,
): Promise<{ subject: number; baseline: number }> {
    await subject();
    await baseline();
    const a: number[] = [];
    const b: number[] = [];
    for (let i = 0; i < runs; i++) {
        a.push(await timed(subject));
        b.push(await timed(baseline));
    }
    return { subject: median(a), baseline: median(b) };
}

function report(label: string, subject: number, baselineLabel: string, baseline: number, target: number): boolean {
    const ratio = subject / baseline;
    console.log(
        `${label}: ${subject.toFixed(2)} ms | ${baselineLabel}: ${baseline.toFixed(2)} ms` +
            ` | ratio ${ratio.toFixed(2)}x (target ≤ ${target}x)`,
    );
    return ratio <= target;
}

// js-md5's own code over the whole buffer, as `md5.hex` runs in the page; under Node `md5.hex`
// of bytes would hand them to the native hash instead.
const inMemoryMd5 = (bytes: Uint8Array) => md5.create().update(bytes).hex();

/** A file on disk as file-hash reads it: each slice read with its own positioned read. */
async function diskFile(path: string): Promise<HashableFile & { close(): Promise<void> }> {
    const handle = await open(path, 'r');
    const { size } = await handle.stat();
    const read = async (start: number, end: number) => {
        const bytes = new Uint8Array(end - start);
        await handle.read(bytes, 0, bytes.length, start);
        return bytes.buffer;
    };
    return {
        size,
        slice: (start, end) => ({ arrayBuffer: () => read(start, end) }),
        arrayBuffer: () => read(0, size),
        close: () => handle.close(),
    };
}

async function main(): Promise<number> {
    if (nextCronRun('60 * * * * *', START) !== null) throw new Error('the expression matched');
    const cron = await interleave(
        15,
        () => nextCronRun('60 * * * * *', START),
        () => bareMinuteScan(START),
    );
    const cronOk = report(
        'nextCronRun "60 * * * * *" (a year, 527,040 minutes)',
        cron.subject,
        'bare loop reading the local fields',
        cron.baseline,
        CRON_TARGET,
    );

    const bytes = new Uint8Array(64 * 1024 * 1024);
    for (let i = 0; i < bytes.length; i += 4096) bytes[i] = (i * 2654435761) >>> 24;
    const dir = await mkdtemp(join(tmpdir(), 'zemlo-bench-'));
    const path = join(dir, '64m.bin');
    await writeFile(path, bytes);
    const file = await diskFile(path);
    let hash: { subject: number; baseline: number };
    try {
        if ((await md5OfFile(file, () => undefined)) !== inMemoryMd5(bytes)) throw new Error('digests differ');
        hash = await interleave(
            7,
            () => md5OfFile(file, () => undefined),
            () => inMemoryMd5(bytes),
        );
    } finally {
        await file.close();
        await rm(dir, { recursive: true, force: true });
    }
    const md5Ok = report(
        'file-hash MD5 of a 64 MiB file in 4 MiB slices',
        hash.subject,
        'js-md5 over the bytes in memory',
        hash.baseline,
        MD5_TARGET,
    );
    return cronOk && md5Ok ? 0 : 1;
}

runBench('cron and file-hash bench', main);
