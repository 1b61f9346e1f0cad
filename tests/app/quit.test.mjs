// `zemlo --quit` on a desktop without a tray host (this session has none): the running bar and
// every process it started end; with no bar running the launch ends at once and starts nothing.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { PROGRAM, baseEnv, freshHome, keepStderr, startProgram, waitFor } from './lib.mjs';

const NO_HOST = '[tray] no StatusNotifier host on the session bus';

function askToQuit(env) {
  const started = Date.now();
  return new Promise((resolve) => {
    execFile(PROGRAM, ['--quit'], { env: baseEnv(env), timeout: 20000 }, (error, _out, stderr) => {
      keepStderr(stderr);
      resolve({ code: error ? (error.code ?? error.signal) : 0, stderr, ms: Date.now() - started });
    });
  });
}

// The end of a program, or a failure once `ms` have passed.
function endWithin(program, ms) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`still running after ${ms} ms`)), ms);
  });
  return Promise.race([program.exited, late]).finally(() => clearTimeout(timer));
}

// pid → [parent pid, state, name] of every process now.
function processTable() {
  const table = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const [state, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.set(Number(entry), [Number(ppid), state, name]);
    } catch {
      // gone meanwhile
    }
  }
  return table;
}

function descendants(pid) {
  const table = processTable();
  const found = [];
  const queue = [pid];
  while (queue.length) {
    const parent = queue.shift();
    for (const [child, [ppid, , name]] of table)
      if (ppid === parent) {
        found.push({ pid: child, name });
        queue.push(child);
      }
  }
  return found;
}

const running = (pid) => {
  const entry = processTable().get(pid);
  return entry !== undefined && entry[1] !== 'Z';
};

test('zemlo --quit ends the running bar and every process it started', async () => {
  const env = freshHome();
  const bar = startProgram([], env);
  after(() => bar.stop());
  await bar.waitForLine('[window] ready_show 完成 visible=true', 30000);
  await bar.waitForLine(NO_HOST);
  const helpers = await waitFor('the WebKit processes', () => {
    const found = descendants(bar.child.pid);
    return found.filter((p) => p.name.startsWith('WebKit')).length >= 2 && found;
  });

  const asked = await askToQuit(env);
  assert.equal(asked.code, 0, asked.stderr);
  assert.deepEqual(await endWithin(bar, 15000), { code: 0, signal: null });
  await bar.waitForLine('[single-instance] 收到 --quit，退出');
  await waitFor('every helper process ended', () => helpers.every((p) => !running(p.pid)));
  assert.equal(bar.lines.filter((l) => l.startsWith(NO_HOST)).length, 1);
});

test('zemlo --quit with no bar running ends at once and starts nothing', async () => {
  const env = freshHome();
  const asked = await askToQuit(env);
  assert.equal(asked.code, 0, asked.stderr);
  assert.ok(asked.ms < 5000, `${asked.ms} ms`);
  assert.match(asked.stderr, /no copy is running/);
  assert.doesNotMatch(asked.stderr, /\[(window|tray)\]/);
  assert.ok(!existsSync(join(env.XDG_RUNTIME_DIR, 'com.kavrin.zemlo-tarvo.sock')));

  // The guard is free: the next launch is the bar.
  const bar = startProgram([], env);
  after(() => bar.stop());
  await bar.waitForLine('[window] ready_show 完成 visible=true', 30000);
  assert.equal((await askToQuit(env)).code, 0);
  assert.deepEqual(await endWithin(bar, 15000), { code: 0, signal: null });
});
