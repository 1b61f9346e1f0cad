// Helpers for driving the real program under Xvfb: processes, X11 queries and WebDriver.
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { appendFileSync, chmodSync, existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { after } from 'node:test';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';

export const ROOT = resolve(import.meta.dirname, '../..');
export const BUILD = process.env.ZEMLO_BUILD_DIR ?? join(ROOT, 'build');
export const PROGRAM = join(BUILD, 'zemlo');
export const ARTIFACTS = join(ROOT, 'build', 'app-artifacts');
mkdirSync(ARTIFACTS, { recursive: true });

// Everything the programs write to standard error, and every credential the fake cloud handed out
// or received, go here; tests/app/no-secrets-in-logs.mjs checks the one against the other.
export const STDERR_DIR = join(ARTIFACTS, 'stderr');
export const SECRETS_DIR = join(ARTIFACTS, 'secrets');
mkdirSync(STDERR_DIR, { recursive: true });
mkdirSync(SECRETS_DIR, { recursive: true });
const stderrLog = join(STDERR_DIR, `${process.pid}.log`);
export function keepStderr(text) {
  if (text) appendFileSync(stderrLog, text);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, fn, timeoutMs = 15000, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await sleep(stepMs);
  }
  throw new Error(`timed out waiting for ${what} (last: ${last})`);
}

// Every folder made here goes when the test file's process ends, whatever its programs left in it.
const madeFolders = [];
process.on('exit', () => {
  for (const folder of madeFolders) rmSync(folder, { recursive: true, force: true });
});

// A private home, data, config and runtime folder per program run, so runs never share state.
export function freshHome() {
  const home = mkdtempSync(join(tmpdir(), 'zemlo-app-'));
  madeFolders.push(home);
  const runtime = join(home, 'run');
  mkdirSync(runtime, { mode: 0o700 });
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: runtime,
  };
}

// A recording stand-in for the desktop's xdg-open in `dir`: each call appends its arguments, one a
// line. `path` puts it first on the PATH; `opened()` reads what was recorded so far.
export function recordingXdgOpen(dir) {
  const log = join(dir, 'opened');
  writeFileSync(join(dir, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >>"${log}"\n`);
  chmodSync(join(dir, 'xdg-open'), 0o755);
  return {
    path: `${dir}:${process.env.PATH}`,
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8') : ''),
  };
}

export function baseEnv(extra = {}) {
  const env = { ...process.env, ...extra };
  delete env.http_proxy;
  delete env.https_proxy;
  return env;
}

// Starts the program; collects its standard-error lines.
export function startProgram(args = [], env = {}) {
  const child = spawn(PROGRAM, args, { env: baseEnv(env), stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let partial = '';
  child.stderr.on('data', (chunk) => {
    keepStderr(chunk.toString('utf8'));
    partial += chunk.toString('utf8');
    const parts = partial.split('\n');
    partial = parts.pop();
    lines.push(...parts);
  });
  child.stdout.resume();
  const exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  return {
    child,
    lines,
    exited,
    async waitForLine(pattern, timeoutMs = 15000) {
      return waitFor(`log line ${pattern}`, () => lines.find((l) => (typeof pattern === 'string' ? l.includes(pattern) : pattern.test(l))), timeoutMs);
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const t = setTimeout(() => child.kill('SIGKILL'), 3000);
      await exited;
      clearTimeout(t);
    },
  };
}

export function x(cmd, args) {
  return execFileSync(cmd, args, { encoding: 'utf8', env: process.env }).trim();
}

// The X11 window of our program's bar (title "Zemlo").
export function findBarWindow(pid) {
  const out = x('xdotool', ['search', '--all', '--pid', String(pid), '--name', '^Zemlo$']);
  const ids = out.split('\n').filter(Boolean);
  return ids[ids.length - 1];
}

// The bar window on the screen. Before its first show the program keeps the bar mapped with an
// empty shape so that its page renders; such a window, or one wholly off the screen, counts as
// hidden here. With several, the last.
export function visibleBarWindow() {
  const root = x('xwininfo', ['-root']);
  const screen = (label) => Number(root.match(new RegExp(`${label}:\\s+(\\d+)`))[1]);
  const [width, height] = [screen('Width'), screen('Height')];
  const ids = x('xdotool', ['search', '--onlyvisible', '--name', '^Zemlo$']).split('\n').filter(Boolean);
  return ids
    .filter((id) => {
      const g = geometry(id);
      const shapedAway = /Window shape extents:\s+0x0\b/.test(x('xwininfo', ['-id', id, '-shape']));
      return !shapedAway && g.x + g.width > 0 && g.y + g.height > 0 && g.x < width && g.y < height;
    })
    .at(-1);
}

export function geometry(id) {
  const info = x('xwininfo', ['-id', id]);
  const num = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
    mapped: /Map State: IsViewable/.test(info),
  };
}

export function netWmState(id) {
  try {
    return x('xprop', ['-id', id, '_NET_WM_STATE']);
  } catch {
    return '';
  }
}

export function activeWindow() {
  try {
    return x('xdotool', ['getactivewindow']);
  } catch {
    return '';
  }
}

export function screenshot(name) {
  const file = join(ARTIFACTS, name);
  execFileSync('import', ['-window', 'root', file]);
  return file;
}

// `area` ({x, y, width, height} on screen) cut out of the capture `file`, as `file`'s name + `suffix`.
export function cropArea(file, area, suffix) {
  const out = file.replace(/\.png$/, `-${suffix}.png`);
  execFileSync('convert', [file, '-crop', `${area.width}x${area.height}+${area.x}+${area.y}`, '+repage', out]);
  return out;
}

// The share of pixels of two crops of one area that differ by more than a tenth.
export function changedShare(a, b, area) {
  const run = spawnSync('compare', ['-metric', 'AE', '-fuzz', '10%', a, b, 'null:'], { encoding: 'utf8' });
  return Number(run.stderr.trim().split(/\s/)[0]) / (area.width * area.height);
}

// Whether the panel's area of a screenshot (`WIDTHxHEIGHT+X+Y`) shows a light panel with content:
// the window's own flat background shows where the webview has not drawn the grown window yet.
export function panelPainted(file, crop) {
  const [mean, spread] = x('convert', [file, '-crop', crop, '-format', '%[fx:mean] %[fx:standard_deviation]', 'info:']).split(' ').map(Number);
  return mean > 0.5 && spread > 0.02;
}

// The mean of an area's grey levels (0 black, 1 white), and the share of its pixels darker than 60 %.
export function lightAndInk(crop) {
  const light = x('convert', [crop, '-colorspace', 'gray', '-format', '%[fx:mean]', 'info:']);
  const ink = x('convert', [crop, '-colorspace', 'gray', '-threshold', '60%', '-negate', '-format', '%[fx:mean]', 'info:']);
  return { light: Number(light), ink: Number(ink) };
}

// Waits for fresh pixels in `area` after a change on screen: two captures in a row agree (the
// picture has settled), both differ from `before` (a crop of the same area taken before the
// change, so pixels left from then never pass) and `accept(crop)` holds. The last capture is the
// artifact `name`.
export async function settledArea(what, name, area, before, accept = () => true, timeoutMs = 60000) {
  let previous = null;
  let round = 0;
  await waitFor(what, () => {
    const file = screenshot(name);
    const crop = cropArea(file, area, `area-${round++ % 2}`);
    const fresh = changedShare(crop, before, area) > 0.02;
    const settled = previous !== null && changedShare(crop, previous, area) < 0.005;
    previous = crop;
    return fresh && settled && accept(crop);
  }, timeoutMs, 200);
}

// A screenshot of the screen taken once the open panel's pixels are on it: WebKitGTK under Xvfb
// paints a panel some time after the page shows it.
export async function paintedScreenshot(name) {
  const id = visibleBarWindow();
  x('xdotool', ['windowactivate', '--sync', id]);
  const g = geometry(id);
  await waitFor('the panel painted', () => {
    return panelPainted(screenshot(name), `${g.width - 20}x${g.height - 120}+${g.x + 10}+${g.y + 100}`);
  }, 30000, 200);
}

export function freePort() {
  return new Promise((res) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
  });
}

// A WebDriver session on the real program, started by WebKitWebDriver with --automation (or on
// `binary`, a launcher that starts it so). What the program writes to standard output goes to `out`.
export async function webDriverSession(env, extraArgs = [], binary = PROGRAM) {
  const port = await freePort();
  // The program inherits the driver's standard output and error.
  const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], { env: baseEnv(env), stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  const out = [];
  let outPartial = '';
  driver.stdout.on('data', (chunk) => {
    const parts = (outPartial + chunk.toString('utf8')).split('\n');
    outPartial = parts.pop();
    out.push(...parts);
  });
  let partial = '';
  driver.stderr.on('data', (chunk) => {
    const text = chunk.toString('utf8');
    keepStderr(text);
    const parts = (partial + text).split('\n');
    partial = parts.pop();
    lines.push(...parts);
  });
  const base = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver', async () => (await fetch(`${base}/status`)).ok, 10000);
  const res = await fetch(`${base}/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...extraArgs] } },
      },
    }),
  });
  const body = await res.json();
  if (!res.ok) throw new Error(`session: ${JSON.stringify(body)}`);
  const id = body.value.sessionId;
  const call = async (method, path, payload) => {
    const r = await fetch(`${base}/session/${id}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: payload === undefined ? undefined : JSON.stringify(payload),
    });
    const j = await r.json();
    if (!r.ok) throw new Error(`${path}: ${JSON.stringify(j.value)}`);
    return j.value;
  };
  const executeAsync = (script, args = []) => call('POST', '/execute/async', { script, args });
  return {
    lines,
    out,
    driver,
    execute: (script, args = []) => call('POST', '/execute/sync', { script, args }),
    executeAsync,
    // A command through the page's bridge: {ok: true, v} or {ok: false, e} with the rejection.
    invoke: (cmd, args = {}) =>
      executeAsync(
        `const [cmd, args, done] = arguments;
         window.__zemloIpc.invoke(cmd, args).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e }));`,
        [cmd, args],
      ),
    url: () => call('GET', '/url'),
    async close() {
      try {
        // A session whose web process is gone may never answer.
        await fetch(`${base}/session/${id}`, { method: 'DELETE', signal: AbortSignal.timeout(5000) });
      } finally {
        driver.kill('SIGTERM');
      }
    },
  };
}

// Starts zemlo-fake-cloud on a free loopback port; gives its base URL, process and the file of
// the authority behind its TLS certificates (trust it with SSL_CERT_FILE).
// `env` adds to the stand-in's environment: its speech secrets (TENCENT_SECRET_ID,
// TENCENT_SECRET_KEY, DASHSCOPE_API_KEY) go there, never on its command line.
export async function startFakeCloud(args = [], env = {}) {
  const fake = spawn(join(BUILD, 'zemlo-fake-cloud'), ['--port', '0', ...args], {
    env: baseEnv(env),
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const exited = new Promise((r) => fake.on('exit', r));
  let ca = '';
  const port = await new Promise((resolve, reject) => {
    let out = '';
    fake.stdout.on('data', (c) => {
      out += c;
      ca = out.match(/^tls ca (.+)$/m)?.[1] ?? '';
      const m = out.match(/listening on 127\.0\.0\.1:(\d+)/);
      if (m) resolve(Number(m[1]));
    });
    fake.on('exit', () => reject(new Error('fake cloud ended')));
  });
  const base = `http://127.0.0.1:${port}`;
  // The secrets it was given are credentials for no-secrets-in-logs.mjs too.
  const given = ['TENCENT_SECRET_ID', 'TENCENT_SECRET_KEY', 'DASHSCOPE_API_KEY'].filter((k) => env[k]).map((k) => env[k]);
  if (given.length) writeFileSync(join(SECRETS_DIR, `${process.pid}-${port}-given.json`), JSON.stringify(given));
  // Runs before the test file's own hook ends the fake.
  after(async () => {
    try {
      const secrets = await (await fetch(`${base}/__control/secrets`)).json();
      writeFileSync(join(SECRETS_DIR, `${process.pid}-${port}.json`), JSON.stringify(secrets));
    } catch {
      // The fake ended early; its test has failed already.
    }
  });
  return { process: fake, exited, port, base, ca };
}

// The desktop's notification service and file manager, stood in for on the session bus by
// fake_desktop_services.py: `calls()` gives what they were asked so far (Notify, ShowItems).
export async function startDesktopServices(log, args = []) {
  const fake = spawn('/usr/bin/python3', [join(ROOT, 'tests/app/fake_desktop_services.py'), log, ...args], {
    env: baseEnv(),
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const exited = new Promise((r) => fake.on('exit', r));
  await new Promise((resolve, reject) => {
    fake.stdout.on('data', (chunk) => {
      if (chunk.toString('utf8').includes('ready')) resolve();
    });
    fake.on('exit', () => reject(new Error('the desktop services ended')));
  });
  return {
    calls: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) : []),
    async stop() {
      fake.kill('SIGTERM');
      await exited;
    },
  };
}
