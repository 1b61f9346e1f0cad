import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';

// Debian's Chromium; the tests never download a browser of their own.
const CHROMIUM_PATH = process.env.ZEMLO_CHROMIUM?.trim() || '/usr/bin/chromium';

const CHROMIUM_ARGS = [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

export interface Chromium {
    context: BrowserContext;
    close(): Promise<void>;
}

/** Chromium with a fresh profile and a viewport the size of the bar window; `timezoneId` sets the page's zone. */
export async function launchChromium(
    viewport = { width: 466, height: 76 },
    options: { timezoneId?: string } = {},
): Promise<Chromium> {
    const profile = await mkdtemp(path.join(os.tmpdir(), 'zemlo-e2e-'));
    try {
        const context = await chromium.launchPersistentContext(profile, {
            executablePath: CHROMIUM_PATH,
            headless: true,
            args: CHROMIUM_ARGS,
            viewport,
            deviceScaleFactor: 2,
            ...options,
        });
        return {
            context,
            close: async () => {
                await context.close();
                await rm(profile, { recursive: true, force: true });
            },
        };
    } catch (error) {
        await rm(profile, { recursive: true, force: true });
        throw error;
    }
}
