// The planner commands end to end: a user signed in through zemlo-cli works with memos,
// countdowns, goals and reviews and asks the coach's two checks, one zemlo-cli run per command,
// against zemlo-fake-cloud. Needs no display.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud } from './lib.mjs';
import { runCli, signInThroughCli } from './cli_session.mjs';

const fake = await startFakeCloud();
after(() => fake.process.kill('SIGKILL'));
const { env, user } = await signInThroughCli(fake.base, 'planner@zemlo.test');
const { uid } = user;

function answer(command, args) {
  const out = runCli(env, command, args);
  assert.equal(out.ok, true, `${command}: ${out.answer}`);
  return JSON.parse(out.answer);
}
const requests = async () => (await fetch(`${fake.base}/__control/requests`)).json();

test('a todo is created, listed, changed and deleted', () => {
  const created = answer('create_memo', { uid, content: '买牛奶', intentType: 'todo', dueDate: '2025-01-02', goalId: null });
  assert.equal(created.deduped, false);
  assert.deepEqual(Object.keys(created.memo), [
    'id', 'uid', 'content', 'isTodo', 'isDone', 'intentType', 'intentTags', 'aiProcessedAt', 'dueDate', 'goalId', 'createdAt', 'updatedAt',
  ]);
  const { id } = created.memo;
  assert.match(id, /^memo-\d+$/);
  assert.equal(created.memo.isTodo, true);
  assert.match(created.memo.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

  const listed = answer('get_memos', { uid, offset: 0, kind: 'todo' });
  assert.deepEqual(listed, { items: [created.memo], hasMore: false });

  const updated = answer('update_memo', { id, uid, isDone: true, dueDate: '' });
  assert.equal(updated.memo.isDone, true);
  assert.equal(updated.memo.dueDate, null);
  assert.equal(updated.memo.content, '买牛奶');

  assert.deepEqual(answer('delete_memo', { id, uid }), { ok: true });
  assert.deepEqual(answer('get_memos', { uid, kind: 'todo' }), { items: [], hasMore: false });
});

test('a countdown and a goal are created, listed, changed and deleted', () => {
  const { item: reminder } = answer('manage_countdowns', {
    action: 'create', uid, title: '生日', targetDate: '2025-09-01', category: 'personal', recurrence: 'yearly', rule: { month: 9, day: 1 }, notes: '',
  });
  assert.deepEqual(Object.keys(reminder), [
    'category', 'createdAt', 'id', 'notes', 'recurrence', 'rule', 'targetDate', 'title', 'uid', 'updatedAt',
  ]);
  assert.deepEqual(answer('manage_countdowns', { action: 'LIST', uid }), { items: [reminder] });
  const moved = answer('manage_countdowns', { action: 'update', uid, id: reminder.id, notes: '买蛋糕' });
  assert.equal(moved.item.notes, '买蛋糕');
  assert.deepEqual(answer('manage_countdowns', { action: 'delete', uid, id: reminder.id }), { ok: true });
  assert.deepEqual(answer('manage_countdowns', { action: 'list', uid }), { items: [] });

  const { item: goal } = answer('manage_goals', {
    action: 'create', uid, title: '学 英语', periodType: 'month', deadline: null, keyResults: [{ title: '背 单词', target: '3000' }], sortOrder: 0,
  });
  assert.deepEqual(goal.keyResults, [{ current: null, metric: null, target: '3000', title: '背 单词' }]);
  assert.deepEqual(answer('manage_goals', { action: 'list', uid }).items.map((g) => g.id), [goal.id]);
  assert.equal(answer('manage_goals', { action: 'update', uid, id: goal.id, status: 'done' }).item.status, 'done');
  const expanded = answer('manage_goals', { action: ' expand_concepts ', uid, id: goal.id }).item;
  assert.deepEqual(expanded.matchConcepts, ['学', '英语', '背', '单词']);
  assert.equal(expanded.conceptsSource, 'fake-coach');
  assert.deepEqual(answer('manage_goals', { action: 'delete', uid, id: goal.id }), { ok: true });
  assert.deepEqual(answer('manage_goals', { action: 'list', uid }), { items: [] });
});

test('a review is created, changed and listed; the coach challenges a review and a goal', () => {
  const { item: review } = answer('manage_reviews', {
    action: 'create', uid, periodType: 'week', periodStart: '2025-01-06', periodEnd: '2025-01-12', content: '写完报告\n跑步三次', goalId: null, status: 'draft',
  });
  const revised = answer('manage_reviews', { action: 'update', uid, id: review.id, aiContent: '先讲透一件事' });
  assert.equal(revised.item.aiContent, '先讲透一件事');
  assert.deepEqual(answer('manage_reviews', { action: 'list', uid, periodType: 'week' }), { items: [revised.item] });

  const value = answer('coach_review_value', { uid, reviewId: review.id, content: review.content, periodStart: review.periodStart, periodEnd: review.periodEnd });
  assert.deepEqual(Object.keys(value), ['aiContent', 'challenge', 'promptVersion']);
  assert.deepEqual(Object.keys(value.challenge), ['questions', 'summary', 'cutCandidates']);
  const challenge = answer('coach_challenge_goal', { uid, title: '跑完半马', keyResults: [{ title: '周跑量' }] });
  assert.deepEqual(Object.keys(challenge.challenge), ['questions', 'rewrite', 'verdict']);
  assert.equal(challenge.promptVersion, 'goal-challenge-v1');
});

test("another user's id is refused before anything is sent", async () => {
  const before = (await requests()).length;
  const out = runCli(env, 'get_memos', { uid: `${uid}-other`, kind: 'todo' });
  assert.deepEqual([out.ok, out.answer], [false, '[NEED_LOGIN] 请先登录']);
  assert.equal((await requests()).length, before);
});

test('with the cloud gone the transport failure is the answer', async () => {
  fake.process.kill('SIGTERM');
  await fake.exited;
  const out = runCli(env, 'get_memos', { uid, kind: 'todo' });
  assert.equal(out.ok, false);
  assert.match(out.answer, /^云函数请求失败 \(getMemos\): error sending request: /);
  assert.equal(out.stderr.includes(out.answer), false, 'the planner commands log nothing');
});
