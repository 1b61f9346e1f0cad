// Two accounts in one run of the real program against zemlo-fake-cloud, signed in and out through
// the page: A chats and adds a todo while the cloud drops its creates; B, signed in after A, sees
// an empty chat, none of A's work and a badge of B's own; A, back again, gets the todo to the
// cloud, once.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';
import { cloudEnv, runCli, signInThroughCli } from './cli_session.mjs';

const fake = await startFakeCloud();
after(() => fake.process.kill('SIGTERM'));

// Each account is known to the cloud with todos made elsewhere, overdue whatever the day, so
// the badges differ: A's 1, B's 2.
async function account(email, todos) {
  const signedIn = await signInThroughCli(fake.base, email);
  for (const content of todos) {
    const made = runCli(signedIn.env, 'create_memo', { uid: signedIn.user.uid, content, intentType: 'todo', dueDate: '2025-01-06' });
    assert.equal(made.ok, true, made.answer);
  }
  return { ...signedIn, email, todos };
}
const A = await account('a@zemlo.test', ['alice files the taxes']);
const B = await account('b@zemlo.test', ['bob books the hall', 'bob pays the band']);

const session = await webDriverSession({ ...cloudEnv(fake.base).env, DISPLAY: process.env.DISPLAY });
after(() => session.close());

const has = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);
const click = (selector) => session.execute('document.querySelector(arguments[0]).click(); return true;', [selector]);
const focused = (selector) => session.execute('return document.activeElement?.matches(arguments[0]) ?? false', [selector]);
const textOf = (selector) => session.execute('return document.querySelector(arguments[0])?.innerText ?? ""', [selector]);
const badge = () => session.execute('return document.querySelector("[data-component=BADGE-DUE]")?.textContent ?? null');
function typeKeys(text, key) {
  x('xdotool', ['windowactivate', '--sync', visibleBarWindow()]);
  x('xdotool', ['type', '--delay', '40', text]);
  if (key) x('xdotool', ['key', key]);
}

const requests = async () => (await fetch(`${fake.base}/__control/requests`)).json();
const control = (name, body) => fetch(`${fake.base}/__control/${name}`, { method: 'POST', body: JSON.stringify(body ?? {}) });
const creates = async () =>
  (await requests()).filter((r) => r.path === '/createMemo').map((r) => JSON.parse(r.body));

// The todos the notebook lists, with whether each is marked as not yet synchronised.
const shownTodos = () =>
  session.execute(
    `return [...document.querySelectorAll('[aria-label="待办内容"]')]
       .map((box) => ({ content: box.value, unsynced: box.closest('li').textContent.includes('·待同步') }));`,
  );
const cloudTodos = ({ env, user }) => {
  const listed = runCli(env, 'get_memos', { uid: user.uid, offset: 0, kind: 'todo' });
  assert.equal(listed.ok, true, listed.stderr);
  return JSON.parse(listed.answer).items.map((memo) => memo.content);
};

async function fromAccountMenu(label) {
  await click('[data-component=ICO-002]');
  await waitFor('the account menu', () => has('[data-component=ACCOUNT-MENU]'));
  await session.execute(
    '[...document.querySelectorAll("[data-component=ACCOUNT-MENU] button")].find((b) => b.textContent.includes(arguments[0])).click(); return true;',
    [label],
  );
}

async function signIn(email) {
  await fromAccountMenu('点击登录');
  await waitFor('the address field focused', () => focused('input[aria-label="邮箱"]'));
  // The field keeps the address last signed in with.
  x('xdotool', ['windowactivate', '--sync', visibleBarWindow()]);
  x('xdotool', ['key', 'ctrl+a']);
  typeKeys(email, 'Return');
  await waitFor('the first code cell focused', () => focused('[aria-label="验证码第 1 位"]'));
  const { code } = await (await fetch(`${fake.base}/__auth/code?email=${encodeURIComponent(email)}`)).json();
  typeKeys(code);
  await waitFor('signed in', () => has('[data-component=ICO-002][aria-label="账户"]'));
  await waitFor('the sign-in dialog closed', async () => !(await has('[role=dialog][aria-label="邮箱登录"]')));
}

async function signOut() {
  await fromAccountMenu('退出登录');
  await waitFor('signed out', () => has('[data-component=ICO-002][aria-label="登录"]'));
}

async function openCoach() {
  await click('[aria-label="与我对话"]');
  await waitFor('the composer focused', () => focused('[data-zemlo-chat-composer="panel"]'));
}

async function chat(message) {
  typeKeys(message, 'Return');
  await waitFor('the reply', async () => (await textOf('[aria-label="教练对话"]')).includes(`收到你说的「${message}」`));
}

async function openTodos() {
  await click('button[aria-label^="正事"]');
  await waitFor('the todo composer focused', () => focused('[aria-label="新待办"]'));
}

test('one account’s chat and work stay its own; its offline todo reaches the cloud once it is back', async () => {
  await waitFor('the bar', () => has('[data-component=NAV-001]'), 30000);
  await waitFor('the bar window', () => visibleBarWindow(), 30000);

  await signIn(A.email);
  await waitFor('A’s badge', async () => (await badge()) === '1');
  await openCoach();
  await chat('alice payroll');

  // Offline for creates: the cloud drops each one until the reset below.
  await control('script', { path: '/createMemo', drop: true });
  await openTodos();
  const offline = 'alice notary';
  typeKeys(offline, 'Return');
  await waitFor('the create dropped', async () => (await creates()).some((c) => c.content === offline));
  assert.deepEqual((await shownTodos()).find((t) => t.content === offline), { content: offline, unsynced: true });

  await signOut();
  assert.equal(await badge(), null);

  // Back online; the request log starts afresh, so what it holds went out from B's sign-in on.
  await control('reset');
  await signIn(B.email);
  await waitFor('B’s badge', async () => (await badge()) === '2');
  await openCoach();
  assert.equal(await has('[aria-label="教练对话"] section[aria-label="教练"]'), true, 'B starts at the empty chat’s opening');
  assert.doesNotMatch(await textOf('[aria-label="教练对话"]'), /alice/);
  await chat('bob rent');
  await openTodos();
  await waitFor('B’s todos', async () => (await shownTodos()).length === 2);
  assert.deepEqual((await shownTodos()).map((t) => t.content).sort(), B.todos);
  assert.equal(await badge(), '2');

  // Nothing of A went to the cloud while B was signed in: no create, no turn of A's chat.
  const whileB = await requests();
  assert.deepEqual(whileB.filter((r) => r.path === '/createMemo'), []);
  const turns = whileB.filter((r) => r.path === '/chatWithAI').map((r) => JSON.parse(r.body));
  assert.ok(turns.length > 0);
  for (const turn of turns) {
    assert.equal(turn.uid, B.user.uid);
    assert.doesNotMatch(JSON.stringify(turn), /alice/);
  }

  await signOut();
  await signIn(A.email);
  await waitFor('A’s badge', async () => (await badge()) === '1');
  // Opening the notebook replays what A left queued.
  await openTodos();
  await waitFor('the offline todo synchronised', async () =>
    (await shownTodos()).some((t) => t.content === offline && !t.unsynced),
  );
  const sent = await creates();
  assert.deepEqual(sent.map((c) => [c.uid, c.content]), [[A.user.uid, offline]]);
  assert.deepEqual(cloudTodos(A).sort(), [offline, ...A.todos].sort());
  assert.deepEqual(cloudTodos(B).sort(), B.todos);
});
