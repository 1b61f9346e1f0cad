// Sign-in by e-mail code end to end: the sign-in commands run one process at a time through
// zemlo-cli against the fake cloud's sign-in service, on a desktop without a keyring, so the
// session lives in the private backup file and the device id in the private data file.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { BUILD, baseEnv, freshHome, keepStderr, startFakeCloud } from './lib.mjs';

const fake = await startFakeCloud([]);
after(() => fake.process.kill());
const { base } = fake;

const home = freshHome();
const env = baseEnv({
  ...home,
  CLOUDBASE_AUTH_BASE_URL: base,
  // No Secret Service can be reached: the keyring of the machine running the tests stays untouched.
  DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/zemlo-test-bus',
  no_proxy: '127.0.0.1',
});
delete env.DISPLAY;

const stderrs = [];
function cli(command, args = {}) {
  const run = spawnSync(join(BUILD, 'zemlo-cli'), ['invoke', command, JSON.stringify(args)], { env, encoding: 'utf8' });
  stderrs.push(run.stderr);
  keepStderr(run.stderr);
  return { ok: run.status === 0, answer: run.stdout.trimEnd(), stderr: run.stderr };
}

const sessionFile = join(home.XDG_DATA_HOME, 'com.kavrin.zemlo-tarvo/auth-session.json');
const deviceFile = join(home.XDG_DATA_HOME, 'com.kavrin.zemlo-tarvo/device-id');
const email = 'e2e@zemlo.test';

test('send code, verify, ask, sign out, ask again', async () => {
  const sent = cli('auth_send_email_code', { email: `  ${email} ` });
  assert.equal(sent.ok, true, sent.answer);
  const { verificationId, expiresIn, isUser } = JSON.parse(sent.answer);
  assert.equal(isUser, false);
  assert.ok(expiresIn > 0);
  assert.match(sent.stderr, /\[auth\] 无法连接 Secret Service/);

  const code = await (await fetch(`${base}/__auth/code?email=${encodeURIComponent(email)}`)).json();
  assert.equal(code.verificationId, verificationId);

  const verified = cli('auth_verify_email_code', { verificationId, code: code.code, email });
  assert.equal(verified.ok, true, verified.answer);
  const user = JSON.parse(verified.answer);
  assert.deepEqual(Object.keys(user), ['uid', 'email', 'isNewUser']);
  assert.equal(user.email, email);
  assert.equal(user.isNewUser, true);

  assert.equal(statSync(sessionFile).mode & 0o777, 0o600);
  assert.equal(statSync(join(sessionFile, '..')).mode & 0o777, 0o700);
  const stored = JSON.parse(readFileSync(sessionFile, 'utf8'));
  assert.equal(stored.uid, user.uid);
  assert.equal(statSync(deviceFile).mode & 0o777, 0o600);
  const deviceId = readFileSync(deviceFile, 'utf8');
  assert.match(deviceId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  const requests = await (await fetch(`${base}/__control/requests`)).json();
  const signIn = requests.filter((r) => r.path.startsWith('/auth/v1/'));
  assert.ok(signIn.length >= 4);
  for (const r of signIn) assert.equal(r.headers['x-device-id'], deviceId, r.path);

  const current = cli('auth_get_current_user');
  assert.equal(current.ok, true, current.answer);
  assert.deepEqual(JSON.parse(current.answer), { uid: user.uid, email, isNewUser: false });

  const out = cli('auth_logout');
  assert.deepEqual(out, { ok: true, answer: 'null', stderr: out.stderr });
  assert.equal(existsSync(sessionFile), false);

  const after = cli('auth_get_current_user');
  assert.equal(after.ok, true, after.answer);
  assert.equal(after.answer, 'null');

  for (const text of stderrs) {
    assert.equal(text.includes(stored.access_token), false, 'no token in a log line');
    assert.equal(text.includes(stored.refresh_token), false, 'no token in a log line');
    assert.equal(text.includes(code.code), false, 'no code in a log line');
  }
});

test('a wrong code is refused and leaves nobody signed in', () => {
  const sent = JSON.parse(cli('auth_send_email_code', { email }).answer);
  assert.equal(sent.isUser, true);
  const wrong = cli('auth_verify_email_code', { verificationId: sent.verificationId, code: '000000x', email });
  assert.equal(wrong.ok, false);
  assert.equal(wrong.answer, 'Auth API 错误 [invalid_argument]: verification code mismatch');
  assert.equal(cli('auth_get_current_user').answer, 'null');
});
