// Drives the real program's page through WebKitWebDriver, as a browser test would.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { freshHome, webDriverSession, waitFor } from './lib.mjs';

const session = await webDriverSession(freshHome());
after(() => session.close());

const invoke = (cmd, args = {}) =>
  session.executeAsync(
    `const [cmd, args, done] = arguments;
     window.__zemloIpc.invoke(cmd, args).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e, type: typeof e }));`,
    [cmd, args],
  );

test('the page is served from the program and talks to the native side', async () => {
  assert.equal(await session.url(), 'zemlo://localhost/index.html');
  assert.equal(await session.execute('return window.__ZEMLO_SHELL__'), true);
  assert.equal(await session.execute('return window.isSecureContext'), true);
  const keyWindow = await session.execute('return window.__zemloKeyWindow');
  assert.ok(keyWindow === null || typeof keyWindow === 'boolean', String(keyWindow));

  assert.deepEqual(await invoke('settings_ping'), { ok: true, v: 'pong' });
  assert.deepEqual(await invoke('proxy_get_usage'), { ok: true, v: { usedBytes: 0, quotaBytes: 0, status: 'offline' } });
  assert.deepEqual(await invoke('Get_news'), { ok: false, e: 'Command Get_news not found', type: 'string' });
  assert.deepEqual(await invoke('plugin:window|close'), {
    ok: false,
    e: 'Command plugin:window|close not allowed by ACL',
    type: 'string',
  });
});

test('window_steal_focus makes the bar the key window', async () => {
  const answer = await invoke('window_steal_focus');
  assert.deepEqual(answer, { ok: true, v: { isKeyWindow: true, webviewFirstResponder: true } });
  await waitFor('the key-window flag', async () => (await session.execute('return window.__zemloKeyWindow')) === true);
  assert.equal(await session.execute('return document.activeElement && document.activeElement.hasAttribute("data-zemlo-key-sink")'), true);
});
