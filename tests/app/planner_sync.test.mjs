// The real program signed in against the fake cloud: its start-up todo sync brings a todo that
// was made through zemlo-cli into the page's stored work.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud, waitFor, webDriverSession } from './lib.mjs';
import { runCli, signInThroughCli } from './cli_session.mjs';

const fake = await startFakeCloud();
after(() => fake.process.kill('SIGKILL'));
const { env, user } = await signInThroughCli(fake.base, 'sync@zemlo.test');

test('the start-up sync stores a todo made elsewhere', async () => {
  const made = runCli(env, 'create_memo', { uid: user.uid, content: '交周报', intentType: 'todo', dueDate: '2025-03-07' });
  assert.equal(made.ok, true, made.answer);
  const { memo } = JSON.parse(made.answer);

  const session = await webDriverSession({ ...env, DISPLAY: process.env.DISPLAY });
  try {
    const key = `zemlo.work.${user.uid}.memos.todo`;
    const stored = await waitFor(
      'the todo in the stored work',
      async () => {
        const text = await session.execute('return localStorage.getItem(arguments[0])', [key]);
        const items = text ? JSON.parse(text).items : [];
        return items.find((item) => item.id === memo.id);
      },
      30000,
      200,
    );
    assert.deepEqual(stored, memo);
    const seen = await (await fetch(`${fake.base}/__control/requests`)).json();
    const sync = seen.find((r) => r.path === '/getMemos');
    assert.ok(sync, 'the page asked for its todos');
    assert.deepEqual(JSON.parse(sync.body), { uid: user.uid, offset: 0, kind: 'todo' });
  } finally {
    await session.close();
  }
});
