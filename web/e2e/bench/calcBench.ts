// The calculators' heavy arithmetic, each beside a baseline measured in the same run:
// - `gcd-lcm`'s factorisation of ten primes just below 2^53 against plain trial division of them;
// - `installment`'s true rate over 360 periods against one NPV evaluation times the evaluations
//   its bisection made.
// Run with `npm run bench:calc`.
import { primeFactors, primeFactorsByTrialDivision } from '../../tools/calc/gcd-lcm/primes';
import { npv, solveMonthlyRate } from '../../tools/finance/installment/installment';
import { median } from './benchMain';

const RUNS = Number(process.env.ZEMLO_BENCH_RUNS ?? 7);
const PRIMES = [
    9007199254740881, 9007199254740847, 9007199254740761, 9007199254740727, 9007199254740677,
    9007199254740653, 9007199254740649, 9007199254740623, 9007199254740613, 9007199254740571,
];

let sink = 0;

/** Milliseconds per call of `work`, repeated until at least `minMs` have passed. */
function timePerCall(work: () => void, minMs: number): number {
    let calls = 0;
    const start = performance.now();
    let elapsed: number;
    do {
        work();
        calls++;
        elapsed = performance.now() - start;
    } while (elapsed < minMs);
    return elapsed / calls;
}

const report = (name: string, value: number, baseline: number, target: number) => {
    const ratio = (value / baseline).toPrecision(3);
    const verdict = value / baseline < target ? 'ok' : 'ABOVE TARGET';
    console.log(
        `${name}: ${value.toFixed(4)} ms vs baseline ${baseline.toFixed(4)} ms = ${ratio}× ` +
            `(target < ${target}×, ${verdict})`,
    );
};

function factorisation(): void {
    const fast = () => {
        for (const p of PRIMES) sink += primeFactors(p).length;
    };
    const slow = () => {
        for (const p of PRIMES) sink += primeFactorsByTrialDivision(p).length;
    };
    for (const p of PRIMES) {
        if (primeFactors(p).join() !== String(p)) throw new Error(`${p} is not reported prime`);
    }
    const fastTimes: number[] = [];
    for (let run = 0; run < RUNS; run++) fastTimes.push(timePerCall(fast, 200));
    // Trial division of ten 16-digit primes takes seconds: one pass is a steady enough figure.
    const slowTime = timePerCall(slow, 0);
    report('gcd-lcm factorisation of ten primes below 2^53', median(fastTimes), slowTime, 0.05);
}

function trueRate(): void {
    const principal = 12000;
    const periods = 360;
    const flows = { principal, payment: principal / periods + 0.006 * principal, upfront: 0, periods };
    const { rate, evaluations } = solveMonthlyRate(flows);
    if (rate === null) throw new Error('no rate found');
    const solveTimes: number[] = [];
    const npvTimes: number[] = [];
    for (let run = 0; run < RUNS; run++) {
        solveTimes.push(timePerCall(() => (sink += solveMonthlyRate(flows).rate!), 200));
        npvTimes.push(timePerCall(() => (sink += npv(rate, flows)), 200));
    }
    console.log(`installment true rate over ${periods} periods: ${evaluations} NPV evaluations`);
    report('installment true rate', median(solveTimes), median(npvTimes) * evaluations, 1.2);
}

factorisation();
trueRate();
if (Number.isNaN(sink)) console.log('');
