// A user signed in through zemlo-cli against the fake cloud, for tests that run signed-in commands
// the way the program does: a private home without a keyring, so the session lives in the private
// backup file every later zemlo-cli or program run with the same environment reads.
import { spawn, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { BUILD, baseEnv, freshHome } from './lib.mjs';

// Runs one command through zemlo-cli; its answer is the printed line.
export function runCli(env, command, args = {}) {
  const run = spawnSync(join(BUILD, 'zemlo-cli'), ['invoke', command, JSON.stringify(args)], { env, encoding: 'utf8' });
  return { ok: run.status === 0, answer: run.stdout.trimEnd(), stderr: run.stderr };
}

// A `zemlo-cli session` left open: lines are sent one by one, its numbered answers and events
// gather in `lines` as they come.
export function startCliSession(env) {
  const cli = spawn(join(BUILD, 'zemlo-cli'), ['session'], { env: baseEnv(env), stdio: ['pipe', 'pipe', 'pipe'] });
  const lines = [];
  let partial = '';
  let stderr = '';
  cli.stdout.on('data', (c) => {
    partial += c;
    const parts = partial.split('\n');
    partial = parts.pop();
    lines.push(...parts);
  });
  cli.stderr.on('data', (c) => (stderr += c));
  const exited = new Promise((r) => cli.on('exit', (code) => r(code)));
  return {
    lines,
    stderr: () => stderr,
    send: (text) => cli.stdin.write(text),
    // Ends the input (after `text`); gives the exit status.
    end(text = '') {
      cli.stdin.end(text);
      return exited;
    },
  };
}

// A private home whose program and zemlo-cli runs talk to the fake cloud at `base`, signed out.
export function cloudEnv(base) {
  const home = freshHome();
  const env = baseEnv({
    ...home,
    CLOUDBASE_AUTH_BASE_URL: base,
    CLOUDBASE_FUNCTION_BASE_URL: base,
    CLOUDBASE_HTTP_ACCESS_TOKEN: '',
    DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/zemlo-test-bus',
    no_proxy: '127.0.0.1',
  });
  delete env.DISPLAY;
  return { env, home };
}

export async function signInThroughCli(base, email) {
  const { env, home } = cloudEnv(base);
  const sent = runCli(env, 'auth_send_email_code', { email });
  if (!sent.ok) throw new Error(`auth_send_email_code: ${sent.answer}`);
  const { verificationId } = JSON.parse(sent.answer);
  const code = await (await fetch(`${base}/__auth/code?email=${encodeURIComponent(email)}`)).json();
  const verified = runCli(env, 'auth_verify_email_code', { verificationId, code: code.code, email });
  if (!verified.ok) throw new Error(`auth_verify_email_code: ${verified.answer}`);
  return { env, home, user: JSON.parse(verified.answer) };
}
