// Workday counting over the whole holiday table beside a plain walk of the same days that
// counts Monday to Friday with the same day stepping; the engine's cost is the ratio.
import { addDays, isoWeekdayOf } from '../../views/dates/dateText';
import { workdaysBetween } from '../../views/dates/holidays';

const FROM = '2014-01-01';
const TO = '2026-12-31';
const TARGET_RATIO = 3;

function baselineWalk(from: string, to: string): number {
    let count = 0;
    for (let day = from; day !== to; ) {
        day = addDays(day, 1);
        if (isoWeekdayOf(day) <= 5) count++;
    }
    return count;
}

function time(run: () => number): number {
    const start = performance.now();
    run();
    return performance.now() - start;
}

/** Runs both, interleaved, and prints one line; returns whether the ratio meets the target. */
export function benchWorkdays(runs: number, median: (values: number[]) => number): boolean {
    for (let i = 0; i < 5; i++) {
        workdaysBetween(FROM, TO);
        baselineWalk(FROM, TO);
    }
    const engine: number[] = [];
    const baseline: number[] = [];
    for (let run = 0; run < runs; run++) {
        engine.push(time(() => workdaysBetween(FROM, TO)));
        baseline.push(time(() => baselineWalk(FROM, TO)));
    }
    const ratio = median(engine) / median(baseline);
    console.log(
        `page workdaysBetween ${FROM} → ${TO}: ${median(engine).toFixed(2)} ms` +
            ` (median of ${runs})` +
            ` | baseline addDays walk counting Monday–Friday ${median(baseline).toFixed(2)} ms` +
            ` | ratio ${ratio.toFixed(2)}x (target < ${TARGET_RATIO}x)`,
    );
    return ratio < TARGET_RATIO;
}
