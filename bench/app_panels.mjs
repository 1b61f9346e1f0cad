// The real program as a person's machine runs it: one profile kept across launches, signed in
// against zemlo-fake-cloud with its sample lists and catalogue. Launch → the bar's colours on the
// X screen, beside a bare opaque WebKitGTK window showing a static one-file bar; and a click on a
// bar button → the panel's pixels on the screen (half the watched area changed, showing content
// rather than the flat fill of a grown window its page has not drawn into yet): its first frame,
// as the page's own bench times the first frame holding the panel, and, beside it, when the panel
// stands out plainly, its entrance well under way. The first open
// after a launch and the second, each beside the same open of a bare WebKitGTK window that
// resizes to the panel's size and shows a static panel on a click. The warm open is also set
// beside the same window showing a static copy of the program's own page with that panel open
// (its scripts taken out): what the panel's content costs to paint, apart from the program's
// work. Runs alternate between the program and its baselines.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, PROGRAM, ROOT, baseEnv, freshHome, geometry, sleep, waitFor, webDriverSession } from '../tests/app/lib.mjs';
import { lines, median } from './app_lib.mjs';

const RUNS = Number(process.env.ZEMLO_BENCH_VISIBLE_RUNS ?? 7);
const PANEL_RUNS = Number(process.env.ZEMLO_BENCH_PANEL_RUNS ?? 7);
const LAUNCH_TARGET = 1.25;
const PANEL_TARGET = 1.5;
// After the bar is up, the page loads and rehearses its panels while it idles.
const IDLE_MS = 3000;
const BAR = { width: 466, height: 76 };

// The stand-in of the cloud, with its sample content: a notebook seeded at each sign-up, the catalogue.
async function startCloud() {
  const fake = spawn(join(BUILD, 'zemlo-fake-cloud'), ['--port', '0', '--demo'], { env: baseEnv(), stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    fake.stdout.on('data', (c) => {
      out += c;
      const m = out.match(/listening on 127\.0\.0\.1:(\d+)/);
      if (m) resolve(Number(m[1]));
    });
    fake.on('exit', () => reject(new Error('fake cloud ended')));
  });
  return { process: fake, base: `http://127.0.0.1:${port}` };
}

// A profile signed in through zemlo-cli, on this session's bus (and its keyring, when there is one).
async function signedInProfile(base) {
  const env = baseEnv({
    ...freshHome(),
    CLOUDBASE_AUTH_BASE_URL: base,
    CLOUDBASE_FUNCTION_BASE_URL: base,
    CLOUDBASE_REST_BASE_URL: `${base}/v1/rdb/rest`,
    CLOUDBASE_HTTP_ACCESS_TOKEN: '',
    ZEMLO_CATALOG_URL: `${base}/catalog.json`,
    no_proxy: '127.0.0.1',
  });
  const cli = (command, args) => {
    const run = spawnSync(join(BUILD, 'zemlo-cli'), ['invoke', command, JSON.stringify(args)], { env, encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`${command}: ${run.stdout}${run.stderr}`);
    return JSON.parse(run.stdout);
  };
  const email = 'bench@zemlo.test';
  const { verificationId } = cli('auth_send_email_code', { email });
  const { code } = await (await fetch(`${base}/__auth/code?email=${encodeURIComponent(email)}`)).json();
  cli('auth_verify_email_code', { verificationId, code, email });
  return env;
}

// Each program keeps its graphics driver's shader cache across launches, as on a user's machine.
const shaderCaches = new Map();
function withShaders(cmd, env) {
  if (!shaderCaches.has(cmd)) shaderCaches.set(cmd, mkdtempSync(join(tmpdir(), 'zemlo-bench-shaders-')));
  return baseEnv({ ...env, MESA_SHADER_CACHE_DIR: shaderCaches.get(cmd) });
}

function watch(area, mode = []) {
  const child = spawn(join(BUILD, 'zemlo-screen-watch'), [area.x, area.y, area.width, area.height, 60000, ...mode].map(String), {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const watched = lines(child.stdout);
  return {
    ready: watched.next('ready'),
    seen: () => watched.next('seen'),
    // In click mode the watcher clicks and answers the milliseconds from its click to the panel's
    // first frame on the screen (`seen`) and to the panel standing out plainly (`clear`).
    click: async () => {
      child.stdin.write('go\n');
      const times = await waitFor('the change', () => watched.text().match(/seen ([\d.]+)\n(?:.*\n)*?clear ([\d.]+)\n/), 60000);
      return { seen: Number(times[1]), clear: Number(times[2]) };
    },
    stop: () => child.kill('SIGTERM'),
  };
}

// Starts `cmd`; gives the time from the launch to the bar's colours on the screen and the running process.
async function launch(cmd, args, env, readyLine) {
  const bar = watch({ x: 0, y: 0, width: 520, height: 140 });
  await bar.ready;
  const t0 = performance.now();
  const child = spawn(cmd, args, { env: withShaders(cmd, { ...env, ZEMLO_TRACE_STARTUP: '1' }), stdio: ['ignore', 'ignore', 'pipe'] });
  const err = lines(child.stderr);
  try {
    const visible = (await bar.seen()) - t0;
    await err.next(readyLine);
    return { visible, child };
  } catch (error) {
    child.kill('SIGTERM');
    throw error;
  } finally {
    bar.stop();
  }
}

async function end(child) {
  if (child.exitCode === null && child.signalCode === null) {
    child.kill('SIGTERM');
    await new Promise((r) => child.on('exit', r));
  }
  await sleep(300);
}

// The X window of a process's bar: the last window of the process that is mapped on the screen.
function barWindowOf(pid) {
  const ids = execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid)], { encoding: 'utf8' }).trim().split('\n').filter(Boolean);
  return ids.map((id) => ({ id, ...geometry(id) })).filter((g) => g.width === BAR.width && g.height === BAR.height).at(-1);
}

// A click at (x, y) of the window → the panel in `area` (below the bar) on the screen. The
// watcher makes the click itself: starting a program for it would lie inside the measure.
async function clickToPixels(win, point) {
  const area = { x: win.x + 20, y: win.y + 90, width: 400, height: 200 };
  const [x, y] = [win.x + point.x, win.y + point.y];
  // `--sync` waits for the pointer to move: 15 s when it is there already, as for a warm open.
  const at = execFileSync('xdotool', ['getmouselocation', '--shell'], { encoding: 'utf8' });
  if (!at.includes(`X=${x}\n`) || !at.includes(`Y=${y}\n`)) execFileSync('xdotool', ['mousemove', '--sync', String(x), String(y)]);
  const panel = watch(area, ['change', 'click']);
  await panel.ready;
  try {
    return await panel.click();
  } finally {
    panel.stop();
  }
}

async function closeWithEscape(win) {
  execFileSync('xdotool', ['windowactivate', '--sync', win.id]);
  execFileSync('xdotool', ['key', '--clearmodifiers', 'Escape']);
  await waitFor('the bar size again', () => {
    const g = geometry(win.id);
    return g.width === BAR.width && g.height === BAR.height;
  });
  await sleep(800);
}

// Opens a panel twice in one launch: the first open after the page idled, then the warm one.
async function openTwice(cmd, args, env, readyLine, point) {
  const { child } = await launch(cmd, args, env, readyLine);
  try {
    await sleep(IDLE_MS);
    const win = await waitFor('the bar window', () => barWindowOf(child.pid));
    const first = await clickToPixels(win, point);
    await sleep(800);
    await closeWithEscape(win);
    // The warm open, too, comes once the page has idled after the close.
    await sleep(IDLE_MS);
    const warm = await clickToPixels(win, point);
    return { first, warm };
  } finally {
    await end(child);
  }
}

const PANELS = [
  { name: 'notebook', button: 'button[aria-label^="正事"]', label: '笔记本', size: [466, 548] },
  { name: 'navigator', button: 'button[aria-label="网站导航"]', label: '网站导航', size: [1080, 760] },
  { name: 'newspaper', button: 'button[aria-label="今日消息"]', label: 'Zemlo 日报', size: [466, 548] },
  { name: 'coach', button: 'button[aria-label="与我对话"]', label: '教练对话', size: [466, 548] },
  { name: 'tools', button: 'button[aria-label="常用工具"]', label: '效率工具', size: [1080, 760] },
];

// The program's own document with `panel` open (in place of the one open before), its entrance
// over: the layer holding the panel is marked, every script taken out and the baseline's put in.
async function pageWithPanel(session, panel) {
  await session.execute('document.querySelector(arguments[0]).click()', [panel.button]);
  await waitFor(
    `the ${panel.name} panel`,
    async () => {
      const shown = await session.execute(
        `return Array.from(document.querySelectorAll('section[aria-label]'))
           .filter((s) => !s.parentElement.closest('section')).map((s) => s.getAttribute('aria-label'))`,
      );
      return shown.length === 1 && shown[0] === panel.label;
    },
    15000,
  );
  await sleep(1500);
  const html = await session.execute(
    `const section = document.querySelector('section[aria-label="' + arguments[0] + '"]');
     let layer = section;
     while (!layer.parentElement.hasAttribute('data-zemlo-shell')) layer = layer.parentElement;
     layer.setAttribute('data-bench-panel', '');
     const html = '<!doctype html>' + document.documentElement.outerHTML;
     layer.removeAttribute('data-bench-panel');
     return html;`,
    [panel.label],
  );
  return html
    .replace(/<script\b[\s\S]*?<\/script>/g, '')
    .replace(/<link rel="modulepreload"[^>]*>/g, '')
    .replace('</body>', '<script src="/static_panel.js"></script></body>');
}

// Where the bar's buttons are, and a copy of the page with each of `copied` open, read once from
// the page of a session under WebDriver.
async function readPage(env, copied) {
  const session = await webDriverSession(env);
  try {
    await waitFor('the bar', () => session.execute('return !!document.querySelector("[data-component=NAV-001]")'), 30000);
    const points = await session.execute(
      `return arguments[0].map((selector) => {
         const r = document.querySelector(selector).getBoundingClientRect();
         return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
       });`,
      [PANELS.map((p) => p.button)],
    );
    await sleep(IDLE_MS);
    const copies = new Map();
    for (const panel of copied) copies.set(panel.name, await pageWithPanel(session, panel));
    return { points, copies };
  } finally {
    await session.close();
  }
}

const cloud = await startCloud();
const stage = mkdtempSync(join(tmpdir(), 'zemlo-static-bar-'));
const copyStage = mkdtempSync(join(tmpdir(), 'zemlo-panel-copy-'));
try {
  const profile = { ...(await signedInProfile(cloud.base)), DISPLAY: process.env.DISPLAY };
  copyFileSync(join(ROOT, 'bench', 'static_bar.html'), join(stage, 'index.html'));
  // The panel baseline: the same static bar with the script that adds a static panel.
  const bar = readFileSync(join(ROOT, 'bench', 'static_bar.html'), 'utf8');
  writeFileSync(join(stage, 'static_panel.html'), bar.replace('</body>', '<script src="static_panel.js"></script>\n</body>'));
  copyFileSync(join(ROOT, 'bench', 'static_panel.js'), join(stage, 'static_panel.js'));
  const bare = join(BUILD, 'zemlo-bare-webview');
  const bareEnv = { ...freshHome(), DISPLAY: process.env.DISPLAY };
  const OURS_READY = '[startup] settings_ping answered';
  const BARE_READY = '[bare] ready';

  const only = process.env.ZEMLO_BENCH_PANELS?.split(',').map((name) => name.trim());
  const chosen = [...PANELS.entries()].filter(([, panel]) => !only || only.includes(panel.name));
  // The first launch fills the profile (session, lists, catalogue) and compiles the shaders.
  const { points, copies } = await readPage(profile, chosen.map(([, panel]) => panel));
  // The second panel baseline: the program's own page with the panel open, as static files.
  cpSync(join(ROOT, 'web', 'dist'), copyStage, { recursive: true });
  copyFileSync(join(ROOT, 'bench', 'static_panel.js'), join(copyStage, 'static_panel.js'));
  for (const [name, html] of copies) writeFileSync(join(copyStage, `copy_${name}.html`), html);
  await end((await launch(PROGRAM, [], profile, OURS_READY)).child);
  await end((await launch(bare, ['--opaque', stage], bareEnv, BARE_READY)).child);

  const ours = [];
  const opaque = [];
  for (let i = 0; i < RUNS; i++) {
    const run = await launch(PROGRAM, [], profile, OURS_READY);
    ours.push(run.visible);
    await sleep(1500);
    await end(run.child);
    const base = await launch(bare, ['--opaque', stage], bareEnv, BARE_READY);
    opaque.push(base.visible);
    await sleep(1500);
    await end(base.child);
  }
  if (process.env.ZEMLO_BENCH_VERBOSE) console.log(JSON.stringify({ ours, opaque }));
  const kept = median(ours);
  const plain = median(opaque);
  console.log(
    `launch → bar visible, one profile kept across launches (signed in, lists stored, median of ${RUNS}): ${kept.toFixed(0)} ms` +
      ` | static one-file bar in a bare opaque WebKitGTK window ${plain.toFixed(0)} ms | ratio ${(kept / plain).toFixed(2)}x (target ≤ ${LAUNCH_TARGET}x)`,
  );

  const barePoint = { x: 233, y: 32 };
  const pageOf = (panel) => `static_panel.html?w=${panel.size[0]}&h=${panel.size[1]}`;
  const copyOf = (panel) => `copy_${panel.name}.html?w=${panel.size[0]}&h=${panel.size[1]}`;
  // Once each beforehand, so the graphics driver has compiled what every panel draws with.
  for (const [index, panel] of chosen) {
    await openTwice(PROGRAM, [], profile, OURS_READY, points[index]);
    await openTwice(bare, ['--page', pageOf(panel), stage], bareEnv, BARE_READY, barePoint);
    await openTwice(bare, ['--page', copyOf(panel), copyStage], bareEnv, BARE_READY, barePoint);
  }
  for (const [index, panel] of chosen) {
    const page = pageOf(panel);
    const runs = { first: [], warm: [], bareFirst: [], bareWarm: [], copyWarm: [] };
    for (let i = 0; i < PANEL_RUNS; i++) {
      const mine = await openTwice(PROGRAM, [], profile, OURS_READY, points[index]);
      runs.first.push(mine.first);
      runs.warm.push(mine.warm);
      const theirs = await openTwice(bare, ['--page', page, stage], bareEnv, BARE_READY, barePoint);
      runs.bareFirst.push(theirs.first);
      runs.bareWarm.push(theirs.warm);
      const copy = await openTwice(bare, ['--page', copyOf(panel), copyStage], bareEnv, BARE_READY, barePoint);
      runs.copyWarm.push(copy.warm);
    }
    if (process.env.ZEMLO_BENCH_VERBOSE) console.log(panel.name, JSON.stringify(runs));
    // The bare window's first resize-and-paint after its launch is slower than its later ones, as
    // ours is: each open is set beside the same open of the baseline.
    const at = (key) =>
      [runs.first, runs.warm, runs.bareFirst, runs.bareWarm, runs.copyWarm].map((times) => median(times.map((t) => t[key])));
    const [first, warm, bareFirst, bareWarm, copyWarm] = at('seen');
    const [clearFirst, clearWarm, bareClearFirst, bareClearWarm] = at('clear');
    console.log(
      `real program, click → ${panel.name} panel's first frame on screen (median of ${PANEL_RUNS}): first ${first.toFixed(0)} ms, warm ${warm.toFixed(0)} ms` +
        ` | bare WebKitGTK window resizing to ${panel.size.join(' × ')} and showing a static panel: first ${bareFirst.toFixed(0)} ms, warm ${bareWarm.toFixed(0)} ms` +
        ` | ratio first ${(first / bareFirst).toFixed(2)}x, warm ${(warm / bareWarm).toFixed(2)}x (target ≤ ${PANEL_TARGET}x)`,
    );
    // The copy lays its hidden panel out for the first time at its first showing, which the
    // program does ahead: only its warm open is a floor.
    console.log(
      `real program, click → ${panel.name} panel's first frame on screen, warm: ${warm.toFixed(0)} ms` +
        ` | bare WebKitGTK window resizing to ${panel.size.join(' × ')} and showing a static copy of the program's page with the panel open:` +
        ` ${copyWarm.toFixed(0)} ms | ratio ${(warm / copyWarm).toFixed(2)}x`,
    );
    console.log(
      `real program, click → ${panel.name} panel standing out plainly, its entrance under way: first ${clearFirst.toFixed(0)} ms, warm ${clearWarm.toFixed(0)} ms` +
        ` | bare static panel first ${bareClearFirst.toFixed(0)} ms, warm ${bareClearWarm.toFixed(0)} ms` +
        ` | ratio first ${(clearFirst / bareClearFirst).toFixed(2)}x, warm ${(clearWarm / bareClearWarm).toFixed(2)}x`,
    );
  }
} finally {
  cloud.process.kill('SIGTERM');
  for (const dir of [stage, copyStage]) rmSync(dir, { recursive: true, force: true });
}
