// Launch to the bar's pixels on the screen and to its first answered settings_ping, beside a bare
// WebKitGTK window showing a static one-file bar; start-up to the bar shown and resident memory
// after showing, each beside a bare WebKitGTK window loading the same page; and the
// page→native→page round trip of settings_ping.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, PROGRAM, ROOT, freshHome, baseEnv, sleep, webDriverSession } from '../tests/app/lib.mjs';
import { lines, median } from './app_lib.mjs';

const RUNS = Number(process.env.ZEMLO_BENCH_RUNS ?? 5);
// Each launch gets a fresh profile, but each program keeps its graphics driver's shader cache as on
// a user's machine, where only the very first launch compiles the shaders (seconds under a software
// renderer). That first launch is reported on its own.
const shaderCaches = new Map();
function launchEnv(cmd, extra = {}) {
  if (!shaderCaches.has(cmd)) shaderCaches.set(cmd, mkdtempSync(join(tmpdir(), 'zemlo-bench-shaders-')));
  return baseEnv({ ...freshHome(), MESA_SHADER_CACHE_DIR: shaderCaches.get(cmd), ...extra });
}

function childrenOf(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch {}
  }
  return out;
}

function rssKiB(pid) {
  let total = 0;
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    try {
      const m = readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
      if (m) total += Number(m[1]);
    } catch {}
    stack.push(...childrenOf(p));
  }
  return total;
}

async function measure(cmd, args, readyLine) {
  const t0 = performance.now();
  const child = spawn(cmd, args, { env: launchEnv(cmd), stdio: ['ignore', 'ignore', 'pipe'] });
  let buf = '';
  const ms = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${cmd}: no "${readyLine}"`)), 30000);
    child.stderr.on('data', (c) => {
      buf += c;
      if (buf.includes(readyLine)) {
        clearTimeout(timer);
        resolve(performance.now() - t0);
      }
    });
  });
  await sleep(1500);
  const rss = rssKiB(child.pid);
  child.kill('SIGTERM');
  await new Promise((r) => child.on('exit', r));
  return { ms, rss };
}

// Starts `cmd` and times, from the launch, the bar's colours on the screen (polled by an X client
// every 10 ms) and the stderr line that marks the first answered round trip.
async function launchToPixels(cmd, args, interactiveLine) {
  const watch = spawn(join(BUILD, 'zemlo-screen-watch'), ['0', '0', '520', '140', '60000'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const watchLines = lines(watch.stdout);
  await watchLines.next('ready');
  const t0 = performance.now();
  const child = spawn(cmd, args, { env: launchEnv(cmd, { ZEMLO_TRACE_STARTUP: '1' }), stdio: ['ignore', 'ignore', 'pipe'] });
  const errLines = lines(child.stderr);
  try {
    const [visible, interactive] = await Promise.all([
      watchLines.next('seen').then(() => performance.now() - t0),
      errLines.next(interactiveLine).then(() => performance.now() - t0),
    ]);
    return { visible, interactive };
  } finally {
    watch.kill('SIGTERM');
    child.kill('SIGTERM');
    await new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.on('exit', r)));
    await sleep(300);
  }
}

const staticBar = mkdtempSync(join(tmpdir(), 'zemlo-static-bar-'));
copyFileSync(join(ROOT, 'bench', 'static_bar.html'), join(staticBar, 'index.html'));
const VISIBLE_RUNS = Number(process.env.ZEMLO_BENCH_VISIBLE_RUNS ?? 7);
const firstOurs = await launchToPixels(PROGRAM, [], '[startup] settings_ping answered');
const firstPlain = await launchToPixels(join(BUILD, 'zemlo-bare-webview'), [staticBar], '[bare] ready');
const ours = [];
const plain = [];
for (let i = 0; i < VISIBLE_RUNS; i++) {
  ours.push(await launchToPixels(PROGRAM, [], '[startup] settings_ping answered'));
  plain.push(await launchToPixels(join(BUILD, 'zemlo-bare-webview'), [staticBar], '[bare] ready'));
}
if (process.env.ZEMLO_BENCH_VERBOSE) console.log(JSON.stringify({ ours, plain }));
const oursVisible = median(ours.map((r) => r.visible));
const plainVisible = median(plain.map((r) => r.visible));
const oursInteractive = median(ours.map((r) => r.interactive));
const plainInteractive = median(plain.map((r) => r.interactive));
console.log(`launch → bar visible (its colours on the X screen, median of ${VISIBLE_RUNS}): ${oursVisible.toFixed(0)} ms | static one-file bar in a bare WebKitGTK window ${plainVisible.toFixed(0)} ms | ratio ${(oursVisible / plainVisible).toFixed(2)}x (target ≤ 1.25x)`);
console.log(`first launch → bar visible (shaders not yet compiled, once): ${firstOurs.visible.toFixed(0)} ms | static bar ${firstPlain.visible.toFixed(0)} ms | ratio ${(firstOurs.visible / firstPlain.visible).toFixed(2)}x`);
console.log(`launch → bar interactive (first settings_ping answered, median of ${VISIBLE_RUNS}): ${oursInteractive.toFixed(0)} ms | static bar's first page→native message ${plainInteractive.toFixed(0)} ms | ratio ${(oursInteractive / plainInteractive).toFixed(2)}x`);

const dist = join(ROOT, 'web', 'dist');
const app = [];
const bare = [];
for (let i = 0; i < RUNS; i++) {
  app.push(await measure(PROGRAM, [], '[window] ready_show 完成'));
  bare.push(await measure(join(BUILD, 'zemlo-bare-webview'), [dist], '[bare] ready'));
}
const appMs = median(app.map((r) => r.ms));
const bareMs = median(bare.map((r) => r.ms));
const appRss = median(app.map((r) => r.rss));
const bareRss = median(bare.map((r) => r.rss));
console.log(`start-up to bar shown: ${appMs.toFixed(0)} ms | bare WebKitGTK window ${bareMs.toFixed(0)} ms | ratio ${(appMs / bareMs).toFixed(2)}x (target ≤ 1.25x)`);
console.log(`resident memory after showing (all processes): ${(appRss / 1024).toFixed(1)} MiB | bare ${(bareRss / 1024).toFixed(1)} MiB | ratio ${(appRss / bareRss).toFixed(2)}x (target ≤ 1.25x)`);

const session = await webDriverSession(freshHome());
try {
  // The page's clock is coarse, so calls are timed in batches of ten; the median is over the
  // 100 batches of the 1,000 calls, per call. The baseline crosses the bridge and the gate only.
  const result = await session.executeAsync(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const times = [], base = [];
      for (let batch = 0; batch < 100; batch++) {
        let t = performance.now();
        for (let i = 0; i < 10; i++) await window.__zemloIpc.invoke('settings_ping', {});
        times.push((performance.now() - t) / 10);
        t = performance.now();
        for (let i = 0; i < 10; i++) await window.__zemloIpc.invoke('plugin:window|close', {}).catch(() => 0);
        base.push((performance.now() - t) / 10);
      }
      const med = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
      done({ rt: med(times), base: med(base) });
    })();`);
  console.log(`settings_ping round trip (median per call, 1000 calls): ${result.rt.toFixed(3)} ms | baseline bridge-only round trip (a call the gate refuses) ${result.base.toFixed(3)} ms | ratio ${(result.rt / result.base).toFixed(1)}x (target < 1 ms)`);
} finally {
  await session.close();
}
