// The navigator in the real program against zemlo-fake-cloud: a search typed with real key
// presses lists the cloud's hits, and Enter hands the first hit's address to the system opener.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { freshHome, geometry, panelPainted, recordingXdgOpen, screenshot, startFakeCloud, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';

const HITS = [
  { id: 'figma', name: 'Figma', url: 'https://www.figma.com/', icon: '', description: '协作式界面设计', category: null },
  { id: 'figjam', name: 'FigJam', url: 'https://www.figma.com/figjam/', icon: '', description: '在线白板', category: null, needsProxy: true },
];

const fake = await startFakeCloud();
after(() => fake.process.kill('SIGTERM'));
await fetch(`${fake.base}/__control/script`, {
  method: 'POST',
  body: JSON.stringify({ path: '/searchWebsites', body: { ok: true, source: 'cloud', items: HITS } }),
});

const home = freshHome();
const bin = join(home.HOME, 'bin');
mkdirSync(bin);
const opener = recordingXdgOpen(bin);

const session = await webDriverSession({
  ...home,
  PATH: opener.path,
  CLOUDBASE_FUNCTION_BASE_URL: fake.base,
  CLOUDBASE_HTTP_ACCESS_TOKEN: '',
});
after(() => session.close());

const exists = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);

// A real pointer click on the centre of the element, in screen coordinates.
async function clickOnScreen(id, selector) {
  const rect = await session.execute(
    'const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];',
    [selector],
  );
  const g = geometry(id);
  execFileSync('xdotool', ['mousemove', '--sync', String(Math.round(g.x + rect[0])), String(Math.round(g.y + rect[1])), 'click', '1']);
}

const probe = await session.invoke('search_websites', { query: '', uid: '' });
const missing = probe.ok === false && probe.e === 'Command search_websites not found';

test('a typed search lists the fake cloud’s hits; Enter opens the first through the system opener', { skip: missing && 'the native navigator commands are not in this build' }, async () => {
  await waitFor('the bar on screen', () => exists('[data-component="NAV-001"]'));
  const id = await waitFor('the bar window', () => visibleBarWindow());
  await waitFor('the bar at 466 × 76', () => {
    const g = geometry(id);
    return g.mapped && g.width === 466 && g.height === 76;
  });

  await clickOnScreen(id, 'button[aria-label="网站导航"]');
  await waitFor('the navigator size', () => {
    const g = geometry(id);
    return g.width === 1080 && g.height === 760;
  });
  await waitFor('the focus in the search field', () =>
    session.execute('return document.activeElement?.getAttribute("aria-label") === "搜索网站"'),
  );

  execFileSync('xdotool', ['type', '--delay', '40', 'figma']);
  const names = () =>
    session.execute(
      'return [...document.querySelectorAll(\'section[aria-label="网站导航"] [data-component="SITE-CARD"]\')].map((card) => card.querySelector("button span span")?.textContent)',
    );
  await waitFor('the hits listed', async () => JSON.stringify(await names()) === JSON.stringify(['Figma', 'FigJam']), 30000);
  // "fig" already lists both hits: the search for the whole word may still be on its way.
  const lastSearch = async () =>
    (await (await fetch(`${fake.base}/__control/requests`)).json()).filter((r) => r.path === '/searchWebsites').at(-1)?.body;
  await waitFor('the search for the whole word', async () => (await lastSearch()) === '{"query":"figma","uid":""}');

  const g = geometry(id);
  await waitFor('the hits painted', () => {
    return panelPainted(screenshot('navigator-search.png'), `1060x600+${g.x + 10}+${g.y + 100}`);
  }, 30000, 200);

  execFileSync('xdotool', ['key', 'Return']);
  await waitFor('the opener called', () => opener.opened());
  await new Promise((r) => setTimeout(r, 500)); // a second, wrong call would land by now
  assert.equal(opener.opened(), 'https://www.figma.com/\n');
});
