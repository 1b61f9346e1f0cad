// The launcher of `scripts/run --demo`, started by WebDriver with this build: a short banner and the
// sign-in codes on the terminal, the logs in the profile, a first sign-in greeted as a new user
// with the code the launcher printed, the sample catalogue, notebook and coach of its stand-in, a
// user's own folders and keyring entries untouched, and nothing left running after.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { BUILD, ROOT, SECRETS_DIR, baseEnv, freshHome, geometry, keepStderr, paintedScreenshot, sleep, startFakeCloud, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';

const user = freshHome();
const demoRoot = join(user.XDG_DATA_HOME, 'zemlo-demo');
const EMAIL = 'newcomer@zemlo.test';

// One command through zemlo-cli as the user, who owns the test run's keyring.
function cli(env, command, args = {}) {
  const run = spawnSync(join(BUILD, 'zemlo-cli'), ['invoke', command, JSON.stringify(args)], { env, encoding: 'utf8' });
  keepStderr(run.stderr);
  assert.equal(run.status, 0, run.stdout + run.stderr);
  return JSON.parse(run.stdout);
}

// The user's own session: signed in for real against a stand-in of its own, so the credential
// store holds it.
async function signInAsTheUser() {
  const own = await startFakeCloud();
  const env = baseEnv({ ...user, CLOUDBASE_AUTH_BASE_URL: own.base, CLOUDBASE_FUNCTION_BASE_URL: own.base });
  cli(env, 'auth_send_email_code', { email: 'owner@zemlo.test' });
  const code = await (await fetch(`${own.base}/__auth/code?email=owner%40zemlo.test`)).json();
  cli(env, 'auth_verify_email_code', { verificationId: code.verificationId, code: code.code, email: 'owner@zemlo.test' });
  own.process.kill('SIGTERM');
  await own.exited;
}

// Every file of the user's home outside the demo's own folder, with its content.
function homeFiles() {
  const files = {};
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      // The WebDriver process runs with the user's own environment and leaves its settings cache.
      if (path === demoRoot || path === join(user.XDG_RUNTIME_DIR, 'dconf')) continue;
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile()) files[relative(user.HOME, path)] = createHash('sha256').update(readFileSync(path)).digest('hex');
    }
  };
  walk(user.HOME);
  return files;
}

// The program's entries in the test session's keyring, each with its attributes and last change.
function keyringEntries() {
  const gdbus = (...args) => x('gdbus', ['call', '--session', '--dest', 'org.freedesktop.secrets', ...args]);
  const found = gdbus('--object-path', '/org/freedesktop/secrets', '--method', 'org.freedesktop.Secret.Service.SearchItems', "{'service': 'zemlo-tarvo'}");
  // gdbus writes the type before the first path of a list only ([objectpath '/a', '/b']).
  const paths = [...found.matchAll(/'(\/org\/freedesktop\/secrets\/[^']+)'/g)].map((m) => m[1]).sort();
  return paths.map((path) => {
    const property = (name) =>
      gdbus('--object-path', path, '--method', 'org.freedesktop.DBus.Properties.Get', 'org.freedesktop.Secret.Item', name);
    return `${path} ${property('Attributes')} ${property('Modified')}`;
  });
}

// Processes that carry this test's home in their environment: the launcher's and the bar's.
function processesOfThisRun() {
  const mine = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const environ = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (environ.includes(`ZEMLO_DEMO_TEST_HOME=${user.HOME}`)) mine.push(`${pid} ${readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ')}`);
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  return mine;
}

await signInAsTheUser();
// The keyring serves the test files that come after this one, which start signed out.
after(() => cli(baseEnv(user), 'auth_logout'));
const filesBefore = homeFiles();
const entriesBefore = keyringEntries();
assert.ok(entriesBefore.some((e) => e.includes("'auth-session'")), entriesBefore.join('\n'));

const session = await webDriverSession(
  { ...user, ZEMLO_DEMO_BUILD: BUILD, ZEMLO_DEMO_TEST_HOME: user.HOME },
  [],
  join(ROOT, 'scripts/demo-launch'),
);
let closed = false;
after(async () => {
  if (!closed) await session.close();
});
const standIn = (await waitFor('the launcher naming the stand-in', () => session.out.join('\n').match(/(http:\/\/127\.0\.0\.1:\d+)/), 30000))[1];
const demoLog = join(demoRoot, 'profile', 'demo.log');

const has = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);
const click = (selector) => session.execute('document.querySelector(arguments[0]).click(); return true;', [selector]);
const focus = (selector) => session.execute('document.querySelector(arguments[0]).focus(); return true;', [selector]);
// The text of an element, with what its fields hold.
const textOf = (selector) =>
  session.execute(
    `const e = document.querySelector(arguments[0]);
     return e ? [e.innerText, ...[...e.querySelectorAll('textarea, input')].map((f) => f.value)].join('\\n') : '';`,
    [selector],
  );
const barWindow = visibleBarWindow;
function typeKeys(text, key) {
  x('xdotool', ['windowactivate', '--sync', barWindow()]);
  x('xdotool', ['type', '--delay', '40', text]);
  if (key) x('xdotool', ['key', key]);
}

test('the terminal shows a banner and no log lines; the logs go to a file of the profile', async () => {
  await waitFor('the bar', () => has('[data-component=NAV-001]'), 60000);
  // the bar's lines and the stand-in's, the catalogue asked for by the one and served by the other
  const log = await waitFor('both programs\' lines in the log', () => {
    const text = readFileSync(demoLog, 'utf8');
    return text.includes('[window] ready_show') && /^\[fake-cloud\] GET \/catalog\.json -> 200/m.test(text) ? text : null;
  }, 30000);
  assert.match(log, /^listening on 127\.0\.0\.1:\d+$/m);
  const terminal = session.out.join('\n');
  assert.ok(terminal.includes(`logs: ${demoLog}`), terminal);
  assert.ok(terminal.includes('Ctrl+C'), terminal);
  for (const line of [...session.out, ...session.lines]) {
    assert.doesNotMatch(line, /^\[(window|shell|fake-cloud|auth)\]|dconf|^listening on/, line);
  }
});

test('a first sign-in with any address takes the code the launcher printed and greets a new user', async () => {
  await waitFor('the bar window on screen', () => {
    const id = barWindow();
    return id && geometry(id).mapped;
  }, 30000);
  await click('[data-component=ICO-002]');
  await waitFor('the account menu', () => has('[data-component=ACCOUNT-MENU]'), 15000);
  await session.execute(
    'const b = [...document.querySelectorAll("[data-component=ACCOUNT-MENU] button")].find((e) => e.textContent.includes("点击登录")); b.click(); return true;',
  );
  await waitFor('the address field', () => has('input[aria-label="邮箱"]'), 15000);
  await focus('input[aria-label="邮箱"]');
  typeKeys(EMAIL, 'Return');
  const line = await waitFor('the code on the launcher output', () => session.out.find((l) => l.includes(EMAIL) && /\d{6}/.test(l)), 30000);
  // A line of its own (highlighted on a terminal).
  const code = line.match(/^\s*sign-in code for newcomer@zemlo\.test:\s+(\d{6})\s*$/)[1];
  await waitFor('the code cells', () => has('[aria-label="验证码第 1 位"]'), 15000);
  assert.equal(await session.execute('return document.documentElement.outerHTML.includes(arguments[0])', [code]), false);
  await focus('[aria-label="验证码第 1 位"]');
  typeKeys(code);
  await sleep(300);
  if (!(await has('[data-component=ICO-002][aria-label="账户"]'))) {
    await session.execute(
      'const b = [...document.querySelectorAll("section[aria-label=\\"邮箱登录\\"] button")].find((e) => e.textContent === "登录"); b?.click(); return true;',
    );
  }
  await waitFor('signed in', () => has('[data-component=ICO-002][aria-label="账户"]'), 30000);
  await waitFor('the greeting of a new user', () => session.execute('return document.body.innerText.includes("欢迎加入")'), 15000);
  await click('[data-component=ICO-002]');
  await waitFor('the account menu with the address', () => has(`[data-component=ACCOUNT-MENU] [title="${EMAIL}"]`), 15000);
  // It names the version of the stand-in's catalogue as it comes.
  await waitFor('the catalogue version', async () => (await textOf('[data-component=ACCOUNT-MENU]')).includes('2026.12.01'), 15000);
  await paintedScreenshot('demo-signed-in.png');
  await click('[aria-label="关闭账户菜单"]');
});

test('the catalogue and the notebook come from the stand-in', async () => {
  await click('button[aria-label="网站导航"]');
  await waitFor('a category of the sample catalogue', async () => (await textOf('section[aria-label="网站导航"]')).includes('办公'), 30000);
  const requests = await (await fetch(`${standIn}/__control/requests`)).json();
  assert.ok(requests.some((r) => r.method === 'GET' && r.path === '/catalog.json'));
  await sleep(1500); // the panel's last change reaches the screen a little later
  await paintedScreenshot('demo-navigator.png');
  await click('button[aria-label^="正事"]');
  await waitFor('the sample todos', async () => (await textOf('[aria-label="笔记本"]')).includes('整理本周的周报'), 30000);
  await sleep(1500);
  await paintedScreenshot('demo-notebook.png');
});

test('the coach answers from the stand-in, using the message', async () => {
  await click('[aria-label="与我对话"]');
  await waitFor('the composer focused', () =>
    session.execute('return document.activeElement?.matches(\'[data-zemlo-chat-composer="panel"]\') ?? false'),
  30000);
  typeKeys('plan my week', 'Return');
  await waitFor('the reply', async () => (await textOf('[aria-label="教练对话"]')).includes('收到你说的「plan my week」'), 30000);
  await sleep(1500);
  await paintedScreenshot('demo-coach.png');
});

test('ending the bar ends the stand-in; the user\'s own folders and keyring entries are untouched', async () => {
  const secrets = await (await fetch(`${standIn}/__control/secrets`)).json();
  writeFileSync(join(SECRETS_DIR, `${process.pid}-demo.json`), JSON.stringify(secrets));
  assert.ok(processesOfThisRun().length > 0);
  await session.close();
  closed = true;
  await waitFor('no process of the demo left', () => processesOfThisRun().length === 0, 15000).catch(() => {
    assert.deepEqual(processesOfThisRun(), []);
  });
  await assert.rejects(fetch(`${standIn}/__control/health`));
  keepStderr(readFileSync(demoLog, 'utf8'));
  assert.deepEqual(homeFiles(), filesBefore);
  // Right after the demo's own keyring stops, the session keyring may not answer yet.
  const entriesAfter = await waitFor('the session keyring answering', keyringEntries, 10000);
  assert.deepEqual(entriesAfter, entriesBefore);
});
