export const median = (values: number[]) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
};

/** Runs a bench's main and exits with its code; a failure is reported under the bench's name. */
export function runBench(name: string, main: () => Promise<number>): void {
    main().then(
        (code) => process.exit(code),
        (error: unknown) => {
            console.error(`${name} failed:`, error);
            process.exit(1);
        },
    );
}
