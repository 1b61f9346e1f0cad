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

test('the page runs only its own code: an inline script and eval are refused', async () => {
  const seen = await session.executeAsync(
    `const done = arguments[0];
     const violations = [];
     document.addEventListener('securitypolicyviolation', (e) => violations.push(e.originalPolicy));
     window.__zemloInlineRan = false;
     const script = document.createElement('script');
     script.textContent = 'window.__zemloInlineRan = true';
     document.head.appendChild(script);
     let evalRan = false;
     try { evalRan = (0, eval)('true'); } catch {}
     setTimeout(() => done({ inline: window.__zemloInlineRan, evalRan, violations }), 300);`,
  );
  assert.equal(seen.inline, false);
  assert.equal(seen.evalRan, false);
  assert.ok(seen.violations.length > 0, JSON.stringify(seen));
  assert.match(seen.violations[0], /script-src 'self'/);
  assert.match(seen.violations[0], /frame-ancestors 'none'/);
});

// Run inside the page: `expr` gives the arguments of invoke.
const invokeWith = (expr) =>
  session.executeAsync(
    `const done = arguments[0];
     window.__zemloIpc.invoke(${expr}).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e, type: typeof e }));`,
  );

test('every call of the bridge is answered, also when the native reader cannot read it', async () => {
  // A lone surrogate travels as U+FFFD instead of being refused.
  assert.deepEqual(await invokeWith(`'settings_ping', { text: String.fromCharCode(0xd83d) }`), { ok: true, v: 'pong' });
  assert.deepEqual(await invokeWith(`'nope' + String.fromCharCode(0xdc00), {}`), {
    ok: false,
    e: 'Command nope\ufffd not found',
    type: 'string',
  });
  const deep = await invokeWith(`'settings_ping', { a: JSON.parse('['.repeat(200) + ']'.repeat(200)) }`);
  assert.equal(deep.ok, false);
  assert.equal(deep.type, 'string');
  assert.match(deep.e, /^invalid bridge message: .*recursion limit/);
});

test('messages without the key, from the page or an inner frame, are ignored', async () => {
  const ignored = () => session.lines.filter((l) => l.includes('[shell] ignored a page message that did not come from the bridge')).length;
  const before = ignored();
  const result = await session.execute(`
    const post = (w) => {
      const channel = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.zemloIpc;
      if (!channel) return false;
      channel.postMessage(JSON.stringify({ id: 1, cmd: 'plugin:window|hide' }));
      return true;
    };
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    const sent = [post(window), post(frame.contentWindow)];
    const bridgeInFrame = frame.contentWindow.__zemloIpc !== undefined;
    frame.remove();
    return { sent, bridgeInFrame };`);
  assert.equal(result.bridgeInFrame, false);
  assert.equal(result.sent[0], true);
  const sent = result.sent.filter(Boolean).length;
  await waitFor(`${sent} messages ignored`, () => ignored() - before === sent);
  assert.deepEqual(await invoke('settings_ping'), { ok: true, v: 'pong' });
});
