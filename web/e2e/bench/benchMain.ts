import type { Page } from 'playwright-core';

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

/** Waits, frame by frame and for 30 s at most, until `expression` holds in the page. Playwright's
 * own wait runs a predicate given as text through `eval`, which the page's content policy refuses. */
export function waitForExpression(page: Page, expression: string): Promise<unknown> {
    return page.evaluate(`new Promise((done, fail) => {
        const end = performance.now() + 30000;
        const check = () => {
            if (${expression}) done(true);
            else if (performance.now() > end) fail(new Error(${JSON.stringify(`timed out waiting for ${expression}`)}));
            else requestAnimationFrame(check);
        };
        check();
    })`);
}
