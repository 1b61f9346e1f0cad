import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useBuiltPage } from './support/builtPage';

const WINDOWS_AGENT =
    'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0';

// Token values are read through probes, so the test sees what the browser resolves (the
// style sheet may spell a colour differently after minification).
function resolve(tokens: Record<string, string>) {
    const out: Record<string, string> = {};
    for (const [token, property] of Object.entries(tokens)) {
        const probe = document.createElement('div');
        probe.style.setProperty(property, `var(${token})`);
        document.body.append(probe);
        out[token] = getComputedStyle(probe).getPropertyValue(property);
        probe.remove();
    }
    return out;
}

describe('theme tokens of the built page', () => {
    const built = useBuiltPage();

    async function openBar(options: {
        scheme: 'light' | 'dark';
        fontSize?: string;
        userAgent?: string;
    }): Promise<Page> {
        const page = await built.browser.context.newPage();
        if (options.userAgent) {
            const cdp = await built.browser.context.newCDPSession(page);
            await cdp.send('Emulation.setUserAgentOverride', { userAgent: options.userAgent });
        }
        await page.emulateMedia({ colorScheme: options.scheme });
        // The catalogue is not what these tests look at; keep its request off the network.
        await page.route('**/catalog.json', (route) => route.fulfill({ status: 503 }));
        await page.addInitScript({ content: built.shellScript });
        await page.addInitScript((size) => {
            localStorage.clear();
            if (size) localStorage.setItem('zemlo.ui.fontSize.guest', size);
        }, options.fontSize ?? null);
        await page.goto(built.server.url);
        await page.waitForFunction(() => document.documentElement.hasAttribute('data-zemlo-font'));
        return page;
    }

    const colours = {
        '--zemlo-primary': 'color',
        '--color-zemlo-primary': 'color',
        '--zemlo-on-surface': 'color',
        '--zemlo-surface': 'color',
        '--zemlo-bar-fg': 'color',
        '--color-zemlo-news-ink': 'color',
        '--color-zemlo-memo-ink': 'color',
        '--color-zemlo-focus-ring': 'color',
    } as const;

    it.each([
        [
            'light',
            {
                '--zemlo-primary': 'rgb(0, 122, 255)',
                '--color-zemlo-primary': 'rgb(0, 122, 255)',
                '--zemlo-on-surface': 'rgb(0, 0, 0)',
                '--zemlo-surface': 'rgb(255, 255, 255)',
                '--zemlo-bar-fg': 'rgb(58, 63, 75)',
                '--color-zemlo-news-ink': 'rgb(44, 44, 46)',
                '--color-zemlo-memo-ink': 'rgb(44, 44, 46)',
                '--color-zemlo-focus-ring': 'rgba(0, 122, 255, 0.45)',
            },
        ],
        [
            'dark',
            {
                '--zemlo-primary': 'rgb(10, 132, 255)',
                '--color-zemlo-primary': 'rgb(10, 132, 255)',
                '--zemlo-on-surface': 'rgb(255, 255, 255)',
                '--zemlo-surface': 'rgb(0, 0, 0)',
                '--zemlo-bar-fg': 'rgb(235, 235, 245)',
                '--color-zemlo-news-ink': 'rgb(242, 242, 247)',
                // the panels keep their pastel paper, so memo ink stays dark
                '--color-zemlo-memo-ink': 'rgb(44, 44, 46)',
                '--color-zemlo-focus-ring': 'rgba(0, 122, 255, 0.45)',
            },
        ],
    ] as const)('%s colour scheme', async (scheme, expected) => {
        const page = await openBar({ scheme });
        expect(await page.evaluate(resolve, colours)).toEqual(expected);
        expect(await page.evaluate(() => getComputedStyle(document.body).color)).toBe(
            expected['--zemlo-on-surface'],
        );
        await page.close();
    });

    it.each([
        ['sm', 13.125, 11.375],
        ['md', 15, 13],
        ['lg', 16.875, 14.625],
        ['bogus', 15, 13],
    ])('font size %s scales the text tokens', async (size, body, t2) => {
        const page = await openBar({ scheme: 'light', fontSize: size });
        const attribute = await page.evaluate(() =>
            document.documentElement.getAttribute('data-zemlo-font'),
        );
        expect(attribute).toBe(size === 'bogus' ? 'md' : size);
        const sizes = await page.evaluate(resolve, {
            '--text-zemlo-body': 'font-size',
            '--text-zemlo-t2': 'font-size',
        });
        expect(sizes).toEqual({ '--text-zemlo-body': `${body}px`, '--text-zemlo-t2': `${t2}px` });
        await page.close();
    });

    it.each(['light', 'dark'] as const)(
        'on Windows (%s) the sizes grow a pixel and the inks darken',
        async (scheme) => {
            const page = await openBar({ scheme, fontSize: 'lg', userAgent: WINDOWS_AGENT });
            expect(
                await page.evaluate(() => document.documentElement.getAttribute('data-zemlo-os')),
            ).toBe('windows');
            const resolved = await page.evaluate(resolve, {
                '--text-zemlo-body': 'font-size',
                '--text-zemlo-t4': 'font-size',
                '--zemlo-bar-fg': 'color',
                '--color-zemlo-memo-ink': 'color',
                '--font-zemlo-mono': 'font-family',
            });
            expect(resolved).toEqual({
                '--text-zemlo-body': '18px',
                '--text-zemlo-t4': '13.5px',
                '--zemlo-bar-fg': 'rgb(31, 36, 48)',
                '--color-zemlo-memo-ink': 'rgb(20, 20, 22)',
                '--font-zemlo-mono': '"Cascadia Code", Consolas, "Courier New", monospace',
            });
            await page.close();
        },
    );

    it('the page itself is transparent and uses the sans font', async () => {
        const page = await openBar({ scheme: 'light' });
        const look = await page.evaluate(() => {
            const style = getComputedStyle(document.body);
            return [style.backgroundColor, style.fontFamily.split(',')[0], style.userSelect];
        });
        expect(look).toEqual(['rgba(0, 0, 0, 0)', '-apple-system', 'none']);
        await page.close();
    });
});
