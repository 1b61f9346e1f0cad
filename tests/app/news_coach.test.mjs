// The newspaper and the coach chat in the real program, signed in against zemlo-fake-cloud: the
// day's stored edition, a chat typed with real keys whose reply link leaves through a recording
// xdg-open, and the chat's and its "存到记事" button's text when the cloud is gone.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  cropArea,
  geometry,
  lightAndInk,
  screenshot,
  settledArea,
  startFakeCloud,
  visibleBarWindow,
  waitFor,
  webDriverSession,
  x,
} from './lib.mjs';
import { signInThroughCli } from './cli_session.mjs';

const fake = await startFakeCloud();
// Signed in, so the coach's replies offer "存到记事".
const { env } = await signInThroughCli(fake.base, 'coach@zemlo.test');
const bin = mkdtempSync(join(tmpdir(), 'zemlo-open-'));
const opened = join(bin, 'opened');
writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> "${opened}"\n`);
chmodSync(join(bin, 'xdg-open'), 0o755);
const session = await webDriverSession({ ...env, DISPLAY: process.env.DISPLAY, PATH: `${bin}:${process.env.PATH}` });
after(async () => {
  await session.close();
  fake.process.kill('SIGTERM');
  rmSync(bin, { recursive: true, force: true });
});

const has = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);
const click = (selector) => session.execute('document.querySelector(arguments[0]).click(); return true;', [selector]);
const barWindow = visibleBarWindow;

// Where the 466 × 548 panels show below the bar, in screen coordinates.
function panelArea() {
  const bar = geometry(barWindow());
  return { x: bar.x + 10, y: bar.y + 100, width: 446, height: 420 };
}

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
  // The newspaper grows the window down from the bar: its area is empty screen until then.
  const area = panelArea();
  const before = cropArea(screenshot('newspaper-before.png'), area, 'area');
  await click('[aria-label="今日消息"]');
  await waitFor('the stored edition', () =>
    session.execute('return !!document.querySelector(`[aria-label="阅读：${arguments[0]}"]`)', [title]),
  30000);
  const text = await session.execute('return document.querySelector(\'section[aria-label="Zemlo 日报"]\').innerText');
  assert.match(text, /今天 · 给创业者看的一张报纸/);
  assert.match(text, /Zemlo 日报 · 全员同一期/);
  // The page has the edition well before the window shows it; the artifact waits for its pixels:
  // paper-light, with the edition's rows inked down to the lower half.
  await settledArea('the edition painted', 'newspaper-today.png', area, before, (crop) => {
    const whole = lightAndInk(crop);
    const rows = lightAndInk(cropArea(crop, { x: 0, y: 210, width: area.width, height: 210 }, 'lower'));
    return whole.light > 0.5 && rows.ink > 0.01;
  });
});

test('a typed chat reaches the coach; its link leaves through xdg-open and the page stays', async () => {
  const area = panelArea();
  const newspaper = cropArea(screenshot('coach-before.png'), area, 'area');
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
  await settledArea('the chat painted', 'coach-reply.png', area, newspaper, (crop) => lightAndInk(crop).light > 0.5);
});

test('with the cloud gone the chat says the network failed, and so does "存到记事"', async () => {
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

  // The button's text lasts 1.5 s: every label it shows is recorded from the click on.
  await session.execute(
    `const chat = document.querySelector('[aria-label="教练对话"]');
     const saves = () => [...chat.querySelectorAll('[aria-label="消息操作"] button')].filter((b) => b.textContent !== '复制');
     window.__saveLabels = [];
     new MutationObserver(() => window.__saveLabels.push(...saves().map((b) => b.textContent)))
       .observe(chat, { subtree: true, childList: true, characterData: true });
     saves().at(-1).click();
     return true;`,
  );
  await waitFor('the save failure on the button', () =>
    session.execute('return window.__saveLabels.includes("网络开小差了，稍后再试")'),
  30000);
  await waitFor('the label back at rest', () =>
    session.execute('return window.__saveLabels.at(-1) === "存到记事"'),
  30000);
  assert.equal(await has('[aria-label="教练对话"]'), true, 'the user stays in the chat');
  assert.equal(await has('[aria-label="邮箱登录"]'), false, 'no sign-in panel');
  const labels = await session.execute('return window.__saveLabels');
  assert.ok(!labels.some((label) => label.includes('登录')), labels.join(', '));
});
