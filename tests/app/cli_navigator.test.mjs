// The navigator's commands end to end: zemlo-cli runs each call through the real dispatcher against
// zemlo-fake-cloud (its database tables and navigator functions), signed in by e-mail code on a
// desktop without a keyring. Needs no display.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { BUILD, baseEnv, freshHome, startFakeCloud } from './lib.mjs';

const fake = await startFakeCloud([]);
after(() => {
  if (fake.process.exitCode === null && fake.process.signalCode === null) fake.process.kill('SIGKILL');
});
const { base } = fake;

const home = freshHome();
const env = baseEnv({
  ...home,
  CLOUDBASE_AUTH_BASE_URL: base,
  CLOUDBASE_FUNCTION_BASE_URL: base,
  CLOUDBASE_REST_BASE_URL: `${base}/v1/rdb/rest/`,
  CLOUDBASE_HTTP_ACCESS_TOKEN: '',
  DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/zemlo-test-bus',
  no_proxy: '127.0.0.1',
});
delete env.DISPLAY;
delete env.CLOUDBASE_APIKEY;
delete env.CLOUDBASE_API_KEY;

const stderrs = [];
function cli(command, args = {}) {
  const run = spawnSync(join(BUILD, 'zemlo-cli'), ['invoke', command, JSON.stringify(args)], { env, encoding: 'utf8' });
  stderrs.push(run.stderr);
  const answer = run.stdout.trimEnd();
  return { ok: run.status === 0, answer, stderr: run.stderr, value: run.status === 0 ? JSON.parse(answer) : undefined };
}

async function signIn(email) {
  const sent = cli('auth_send_email_code', { email });
  assert.equal(sent.ok, true, sent.answer);
  const code = await (await fetch(`${base}/__auth/code?email=${encodeURIComponent(email)}`)).json();
  const verified = cli('auth_verify_email_code', { verificationId: code.verificationId, code: code.code, email });
  assert.equal(verified.ok, true, verified.answer);
  return verified.value.uid;
}

const sessionFile = join(home.XDG_DATA_HOME, 'com.kavrin.zemlo-tarvo/auth-session.json');

test('categories, recents, bookmarks, profile and own sites against the fake cloud', async () => {
  const categories = cli('list_website_categories');
  assert.equal(categories.ok, true, categories.answer);
  assert.deepEqual(
    categories.value.items.map((c) => c.id),
    ['dev', 'life', 'infra', 'dev__docs', 'life__travel', 'dev__tools', 'dev__docs__lang', 'dev__docs__api'],
  );
  assert.deepEqual(Object.keys(categories.value.items[0]), ['id', 'name', 'icon', 'sortOrder', 'type', 'parentId', 'level', 'slug']);

  const uid = await signIn('nav@zemlo.test');
  const site = { url: 'https://docs.example.com', name: '开发者文档' };
  assert.equal(cli('upsert_website_recent', { uid, website: site }).value.action, 'inserted');
  assert.equal(cli('upsert_website_recent', { uid, website: { url: 'https://b.example', name: 'B' } }).ok, true);
  assert.equal(cli('upsert_website_recent', { uid, website: site }).value.action, 'updated');
  const recents = cli('list_website_recents', { uid, maxCount: 5 });
  assert.equal(recents.ok, true, recents.answer);
  assert.equal(recents.value.items[0].url, site.url);
  assert.equal(recents.value.items[0].openCount, 2);
  assert.equal(recents.value.items.length, 2);
  assert.ok(recents.stderr.includes(`[list_website_recents] ok uid=${uid} max_count=5 rows=2\n`), recents.stderr);

  const added = cli('toggle_bookmark', { uid, website: site });
  assert.equal(added.value.action, 'added');
  assert.equal(added.value.bookmark.url, site.url);
  assert.deepEqual(cli('get_bookmarks', { uid }).value.items.map((b) => b.url), [site.url]);
  assert.deepEqual(cli('toggle_bookmark', { uid, website: site }).value, { action: 'removed', bookmark: null });
  assert.deepEqual(cli('get_bookmarks', { uid }).value, { items: [] });

  const written = cli('update_user_profile', { uid, selectedOccupations: ['engineer'], topics: ['ai'], languagePreference: 'en' });
  assert.equal(written.ok, true, written.answer);
  const profile = cli('get_user_profile', { uid }).value;
  assert.equal(profile.exists, true);
  assert.deepEqual(profile.profile.selectedOccupations, ['engineer']);
  assert.equal(profile.profile.languagePreference, 'en');
  assert.deepEqual(cli('log_user_action', { uid, action: 'panel_view', target: 'navigator' }).value, { ok: true });

  const mine = cli('user_website_api', { action: 'localAdd', item: { name: '我的站', url: 'mine.example', description: '' } });
  assert.equal(mine.ok, true, mine.answer);
  assert.equal(mine.value.duplicate, false);
  assert.deepEqual(cli('user_website_api', { action: ' LOCALLIST ' }).value.items.map((s) => s.id), [mine.value.item.id]);
  assert.deepEqual(cli('user_website_api', { action: 'localRemove', id: ` ${mine.value.item.id} ` }).value, { id: mine.value.item.id });
  assert.deepEqual(cli('user_website_api', { action: 'localList' }).value, { items: [] });

  const submitted = cli('user_website_api', { action: 'submit', item: { name: '新站', url: 'new.example' } });
  assert.equal(submitted.ok, true, submitted.answer);
  const check = cli('check_website', { url: ' https://new.example/ ' });
  assert.equal(check.ok, true, check.answer);
  assert.equal(check.value.ownPending.id, submitted.value.item.id);
  assert.equal(check.value.ownPending.auditStatus, 'pending');

  const search = cli('search_websites', { query: '文档', uid });
  assert.deepEqual(search.value.items.map((s) => s.id), ['w-docs']);

  const seen = await (await fetch(`${base}/__control/requests`)).json();
  const reads = seen.filter((r) => r.path.startsWith('/v1/rdb/rest/website_recents'));
  assert.equal(reads.length, 1);
  assert.equal(reads[0].headers['accept-profile'], 'public');
  assert.match(reads[0].headers.authorization, /^Bearer eyJ/);

  // Signed out, the user's own sites need a sign-in; nothing reaches the cloud.
  const stored = JSON.parse(readFileSync(sessionFile, 'utf8'));
  assert.equal(cli('auth_logout').ok, true);
  const before = (await (await fetch(`${base}/__control/requests`)).json()).length;
  const out = cli('user_website_api', { action: 'localList' });
  assert.deepEqual([out.ok, out.answer], [false, '[NEED_LOGIN] 请先登录']);
  assert.equal((await (await fetch(`${base}/__control/requests`)).json()).length, before);

  for (const text of stderrs) {
    assert.equal(text.includes(stored.access_token), false, 'no token in a log line');
    assert.equal(text.includes(stored.refresh_token), false, 'no token in a log line');
  }

  fake.process.kill('SIGTERM');
  await fake.exited;
  const down = cli('list_website_categories');
  assert.equal(down.ok, false);
  assert.match(down.answer, /^PostgREST 请求失败 \(website_categories\): error sending request: /);
  const fnDown = cli('search_websites', { query: 'x', uid: '' });
  assert.match(fnDown.answer, /^云函数请求失败 \(searchWebsites\): error sending request: /);
});
