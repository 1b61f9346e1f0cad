// `zemlo-cli session`: commands from standard input, each run as soon as it is read, answers
// printed with their line numbers as they come. Needs no display.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { BUILD, baseEnv, freshHome } from './lib.mjs';

function session(input) {
  return new Promise((resolve) => {
    const cli = spawn(join(BUILD, 'zemlo-cli'), ['session'], { env: baseEnv(freshHome()), stdio: ['pipe', 'pipe', 'pipe'] });
    let stdout = '';
    cli.stdout.on('data', (c) => (stdout += c));
    cli.on('exit', (code) => resolve({ code, lines: stdout.split('\n').filter(Boolean) }));
    cli.stdin.end(input);
  });
}

test('every line is answered once with its number; a bad line fails alone', async () => {
  const { code, lines } = await session(
    'settings_ping\n\n  proxy_get_usage   {"ignored": true}  \nno_such_command {}\nsettings_ping {"a":\r\nwindow_rest\n',
  );
  assert.equal(code, 1);
  const byLine = new Map(lines.map((l) => [Number(l.split(' ')[0]), l]));
  assert.equal(byLine.size, lines.length);
  assert.equal(byLine.get(1), '1 ok "pong"');
  assert.equal(byLine.get(3), '3 ok {"usedBytes":0,"quotaBytes":0,"status":"offline"}');
  assert.equal(byLine.get(4), '4 error "Command no_such_command not found"');
  assert.match(byLine.get(5), /^5 error "the arguments are not valid JSON: .+"$/);
  assert.equal(byLine.get(6), '6 ok 0'); // the headless window answers like the real one
  assert.deepEqual([...byLine.keys()].sort((a, b) => a - b), [1, 3, 4, 5, 6]);
});

test('an input of only successes ends with status 0, an empty one at once', async () => {
  assert.deepEqual(await session('settings_ping {}\n'), { code: 0, lines: ['1 ok "pong"'] });
  assert.deepEqual(await session(''), { code: 0, lines: [] });
});
