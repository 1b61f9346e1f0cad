// One coach chat through the real dispatcher (zemlo-cli) against zemlo-fake-cloud, then against a
// stopped fake. Needs no display.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { BUILD, baseEnv, keepStderr, startFakeCloud } from './lib.mjs';

const CHAT = JSON.stringify({ uid: '', messages: [{ role: 'user', content: '你好' }] });

function cli(args, env) {
  return new Promise((resolve) => {
    execFile(join(BUILD, 'zemlo-cli'), ['invoke', ...args], { env: baseEnv(env), encoding: 'utf8' }, (error, stdout, stderr) => {
      keepStderr(stderr);
      resolve({ code: error ? error.code : 0, stdout: stdout.trim(), stderr });
    },
    );
  });
}

test('chat_with_ai answers from the fake cloud, and names the transport fault once it is gone', async () => {
  const fake = await startFakeCloud();
  try {
    const { port } = fake;
    const env = { CLOUDBASE_FUNCTION_BASE_URL: `http://127.0.0.1:${port}`, CLOUDBASE_HTTP_ACCESS_TOKEN: '' };

    const ok = await cli(['chat_with_ai', CHAT], env);
    assert.equal(ok.code, 0, ok.stderr);
    const answer = JSON.parse(ok.stdout);
    assert.equal(answer.ok, true);
    assert.match(answer.reply, /你好/);
    assert.deepEqual(Object.keys(answer), [
      'ok', 'reply', 'insight', 'question', 'scene', 'cached', 'actions', 'notesSaved', 'notes', 'error',
    ]);

    const seen = await (await fetch(`http://127.0.0.1:${port}/__control/requests`)).json();
    assert.equal(seen.length, 1);
    assert.equal(seen[0].path, '/chatWithAI');
    assert.equal(seen[0].body, '{"action":"chat","uid":"","messages":[{"role":"user","content":"你好"}]}');
    assert.equal(seen[0].headers['content-type'], 'application/json');
    assert.equal(seen[0].headers.authorization, undefined);

    fake.process.kill('SIGTERM');
    await fake.exited;

    const down = await cli(['chat_with_ai', CHAT], env);
    assert.equal(down.code, 1);
    assert.match(down.stdout, /^云函数请求失败 \(chatWithAI\): error sending request: /);
    assert.ok(down.stderr.includes(`[chat_with_ai] ${down.stdout}\n`), down.stderr);
  } finally {
    if (fake.process.exitCode === null && fake.process.signalCode === null) fake.process.kill('SIGKILL');
  }
});
