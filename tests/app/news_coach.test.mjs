// The newspaper and the coach chat in the real program against zemlo-fake-cloud: the day's stored
// edition, a chat typed with real keys whose reply link leaves through a recording xdg-open, and the
// chat's text when the cloud is gone.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freshHome, geometry, paintedScreenshot, screenshot, startFakeCloud, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';

const fake = await startFakeCloud();
const bin = mkdtempSync(join(tmpdir(), 'zemlo-open-'));
const opened = join(bin, 'opened');
writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> "${opened}"\n`);
chmodSync(join(bin, 'xdg-open'), 0o755);
const session = await webDriverSession({
  ...freshHome(),
  PATH: `${bin}:${process.env.PATH}`,
  CLOUDBASE_FUNCTION_BASE_URL: fake.base,
  CLOUDBASE_HTTP_ACCESS_TOKEN: '',
});
after(async () => {
  await session.close();
  fake.process.kill('SIGTERM');
  rmSync(bin, { recursive: true, force: true });
});

const has = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);
const click = (selector) => session.execute('document.querySelector(arguments[0]).click(); return true;', [selector]);
const barWindow = visibleBarWindow;

const shanghaiToday = () => new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Shanghai' }).format(new Date());

test('the newspaper shows the edition the cloud stores for today', async () => {
  await waitFor('the bar', () => has('[data-component=NAV-001]'), 30000);
  await waitFor('the bar window on screen', () => {
    const id = barWindow();
    return id && geometry(id).mapped;
  }, 30000);
  const stored = await (await fetch(`${fake.base}/getNewspaperEdition`, { method: 'POST', body: '{}' })).json();
  const edition = stored.edition ?? stored.data?.edition;
  assert.equal(edition.editionDate, shanghaiToday());
  const title = edition.articles[1].title;
  await click('[aria-label="今日消息"]');
  await waitFor('the stored edition', () =>
    session.execute('return !!document.querySelector(`[aria-label="阅读：${arguments[0]}"]`)', [title]),
  30000);
  const text = await session.execute('return document.querySelector(\'section[aria-label="Zemlo 日报"]\').innerText');
  assert.match(text, /今天 · 给创业者看的一张报纸/);
  assert.match(text, /Zemlo 日报 · 全员同一期/);
  screenshot('newspaper-today.png');
});

test('a typed chat reaches the coach; its link leaves through xdg-open and the page stays', async () => {
  await click('[aria-label="与我对话"]');
  await waitFor('the composer focused', () =>
    session.execute('return document.activeElement?.matches(\'[data-zemlo-chat-composer="panel"]\') ?? false'),
  30000);
  x('xdotool', ['windowactivate', '--sync', barWindow()]);
  x('xdotool', ['type', '--delay', '40', 'plan [guide](https://example.com/guide)']);
  x('xdotool', ['key', 'Return']);
  await waitFor('the reply link', () => has('[aria-label="教练对话"] a[href="https://example.com/guide"]'), 30000);
  const requests = await (await fetch(`${fake.base}/__control/requests`)).text();
  assert.match(requests, /chatWithAI/);
  const before = await session.url();
  await click('[aria-label="教练对话"] a[href="https://example.com/guide"]');
  await waitFor('the recording xdg-open', () => existsSync(opened) && readFileSync(opened, 'utf8'), 15000);
  assert.equal(readFileSync(opened, 'utf8'), 'https://example.com/guide\n');
  assert.equal(await session.url(), before);
  assert.match(before, /^zemlo:/);
  await paintedScreenshot('coach-reply.png');
});

test('with the cloud gone the chat says the network failed', async () => {
  fake.process.kill('SIGTERM');
  await fake.exited;
  await session.execute(
    `const box = document.querySelector('[data-zemlo-chat-composer="panel"]');
     box.focus(); return true;`,
  );
  x('xdotool', ['type', '--delay', '40', 'again']);
  x('xdotool', ['key', 'Return']);
  await waitFor('the failure text', () =>
    session.execute('return document.querySelector(\'[aria-label="教练对话"]\').innerText.includes("网络开小差了，稍后再试")'),
  60000);
});
