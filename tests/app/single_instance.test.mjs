// Two launches at the same moment, without a runtime folder: one copy runs with its guard in the
// user's data folder, the other hands over and ends, and the running copy acts on that hand-over
// although it may have arrived before its window existed.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { freshHome, startProgram } from './lib.mjs';

test('two launches at once: one copy runs and acts on the other copy’s hand-over', async () => {
  const env = { ...freshHome(), XDG_RUNTIME_DIR: '' };
  const copies = [startProgram(['--first'], env), startProgram(['--second'], env)];
  after(() => Promise.all(copies.map((c) => c.stop())));

  const ended = await Promise.race(copies.map((c) => c.exited.then((how) => ({ c, how }))));
  assert.deepEqual(ended.how, { code: 0, signal: null });
  const running = copies.find((c) => c !== ended.c);
  await running.waitForLine('[single-instance] 已有实例，聚焦长条', 30000);
  await running.waitForLine('[window] ready_show 完成 visible=true', 30000);
  assert.equal(running.child.exitCode, null);
  const folder = join(env.XDG_DATA_HOME, 'com.kavrin.zemlo-tarvo', 'run');
  assert.ok(existsSync(join(folder, 'com.kavrin.zemlo-tarvo.sock')), folder);
});
