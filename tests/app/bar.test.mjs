// The real program under Xvfb and openbox: placement, stacking, focus and the single-instance hand-over.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import {
  activeWindow,
  findBarWindow,
  freshHome,
  geometry,
  netWmState,
  screenshot,
  sleep,
  startProgram,
  waitFor,
  x,
  PROGRAM,
  baseEnv,
} from './lib.mjs';

const home = freshHome();
const bar = startProgram([], home);
after(() => bar.stop());

function workAreaTop() {
  const out = x('xprop', ['-root', '_NET_WORKAREA']);
  const m = out.match(/=\s*(-?\d+),\s*(-?\d+)/);
  return m ? Number(m[2]) : 0;
}

let barId;

// Pixels of the word-mark's blue gradient (#009dff to #4f46e5) in the top-left corner of a
// screenshot, where the bar sits.
function logoPixels(file) {
  const rgb = execFileSync('convert', [file, '-crop', '520x140+0+0', '+repage', '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 24 });
  let n = 0;
  for (let i = 0; i + 2 < rgb.length; i += 3) {
    const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
    if (b >= 200 && r <= 110 && g >= 55 && g <= 180 && b - r >= 120) n += 1;
  }
  return n;
}

let firstShot;

test('the bar appears at x 12 below the work area top, 466 × 76, frameless, off the taskbar, at rest', async () => {
  await bar.waitForLine('[window] ready_show 完成 visible=true');
  // On a slow machine the five-second fallback may show the bar first; the page still asks once.
  if (bar.lines.some((l) => l.includes('[window] 5s 前端未 ready_show'))) {
    await waitFor("the page's own ready_show", () => bar.lines.filter((l) => l.includes('[window] ready_show 完成')).length >= 2, 30000);
  }
  firstShot = screenshot('bar.png');
  barId = await waitFor('the bar window', () => findBarWindow(bar.child.pid));
  const top = workAreaTop();
  // While the page idles it may grow the window for a moment, showing only the bar.
  const g = await waitFor('the bar at its place', () => {
    const now = geometry(barId);
    return now.mapped && now.x === 12 && now.y === top + 12 && now.height === 76 ? now : null;
  });
  assert.equal(g.width, 466);
  assert.equal(g.height, 76);
  const state = netWmState(barId);
  assert.match(state, /_NET_WM_STATE_SKIP_TASKBAR/);
  assert.doesNotMatch(state, /_NET_WM_STATE_ABOVE/);
  const motif = x('xprop', ['-id', barId, '_MOTIF_WM_HINTS']);
  assert.match(motif, /0x2, 0x0, 0x0/, 'no decorations');
  // The page came from the embedded files and started without errors.
  const trayTrouble = (l) => l.startsWith('[tray] ') && !l.includes('安装托盘失败') && !l.includes('no StatusNotifier host');
  assert.ok(!bar.lines.some(trayTrouble), bar.lines.join('\n'));
  // The page rendered before the window was revealed: the first screenshot already shows it.
  assert.ok(logoPixels(firstShot) >= 40, `the word-mark's blue in the first screenshot after ready_show (${logoPixels(firstShot)} pixels)`);
});

test('a second launch hands over, exits 0 and the first copy steals the focus', async () => {
  const second = spawn(PROGRAM, ['--from-test', 'x'], { env: baseEnv(home), stdio: 'ignore' });
  const code = await new Promise((r) => second.on('exit', (c) => r(c)));
  assert.equal(code, 0);
  await bar.waitForLine('[single-instance] 已有实例，聚焦长条');
  await bar.waitForLine('[window] steal_focus isKeyWindow=true webviewFR=true');
  await waitFor('the bar active and kept above', () => activeWindow() === barId && /_NET_WM_STATE_ABOVE/.test(netWmState(barId)));
  await bar.waitForLine('[window] retry@700ms isKeyWindow=true webviewFR=true');
});

test('a click on another window puts the bar back into the rest stack', async () => {
  const other = spawn('xmessage', ['-geometry', '400x200+600+400', 'other window'], { env: baseEnv(), stdio: 'ignore' });
  after(() => other.kill());
  const otherId = await waitFor('the other window', () => {
    try {
      return x('xdotool', ['search', '--onlyvisible', '--class', 'xmessage']).split('\n').filter(Boolean).pop();
    } catch {
      return null;
    }
  });
  await sleep(900); // past the float guard of the last raise
  execFileSync('xdotool', ['mousemove', '--sync', '700', '500', 'click', '1']);
  await waitFor('focus on the other window', () => activeWindow() === otherId || activeWindow() !== barId);
  await bar.waitForLine('[window] Focused=false');
  await waitFor('the bar back at rest', () => !/_NET_WM_STATE_ABOVE/.test(netWmState(barId)));
  assert.ok(bar.lines.some((l) => l === '[window] lost focus → rest stack' || l === '[window] 延迟降级 → rest stack'));
});

// What the page processes started for a home were given for one variable.
function pageProcessesSetting(homeDir, name) {
  const environs = [];
  for (const p of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (!readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0')[0].endsWith('/WebKitWebProcess')) continue;
      const environ = readFileSync(`/proc/${p}/environ`, 'utf8').split('\0');
      if (environ.includes(`HOME=${homeDir}`)) environs.push(environ);
    } catch {
      // Gone meanwhile.
    }
  }
  assert.ok(environs.length > 0, 'a page process of the bar');
  return [...new Set(environs.map((e) => e.find((v) => v.startsWith(`${name}=`)) ?? null))];
}

test('without a GPU the page paints on the processor; a choice in the environment stands', async () => {
  const gpu = existsSync('/dev/dri') && readdirSync('/dev/dri').some((n) => n.startsWith('renderD'));
  const expected = gpu ? null : 'WEBKIT_SKIA_ENABLE_CPU_RENDERING=1';
  assert.deepEqual(pageProcessesSetting(home.HOME, 'WEBKIT_SKIA_ENABLE_CPU_RENDERING'), [expected]);

  const otherHome = freshHome();
  const other = startProgram([], { ...otherHome, WEBKIT_SKIA_ENABLE_CPU_RENDERING: '0' });
  try {
    await other.waitForLine('[window] ready_show 完成', 30000);
    assert.deepEqual(pageProcessesSetting(otherHome.HOME, 'WEBKIT_SKIA_ENABLE_CPU_RENDERING'), ['WEBKIT_SKIA_ENABLE_CPU_RENDERING=0']);
  } finally {
    await other.stop();
  }
});
