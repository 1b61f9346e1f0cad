// The opener through zemlo-cli, that is through the program's own gate and opener service, with a
// recording xdg-open first on the PATH in place of the desktop's. Needs no display.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, baseEnv, keepStderr, freshHome, recordingXdgOpen, waitFor } from './lib.mjs';

function cli(args, env) {
  return new Promise((resolve) => {
    execFile(join(BUILD, 'zemlo-cli'), ['invoke', ...args], { env: baseEnv(env), encoding: 'utf8' }, (error, stdout, stderr) => {
      keepStderr(stderr);
      resolve({ code: error ? error.code : 0, stdout: stdout.trim(), stderr });
    },
    );
  });
}

test('open_url goes through the gate to the opener; a file address and an ungranted command are refused', async () => {
  const bin = mkdtempSync(join(tmpdir(), 'zemlo-opener-'));
  try {
    const opener = recordingXdgOpen(bin);
    const env = { ...freshHome(), PATH: opener.path };

    const opened = await cli(['plugin:opener|open_url', JSON.stringify({ url: 'https://example.com/' })], env);
    assert.equal(opened.code, 0, opened.stderr);
    assert.equal(opened.stdout, 'null');
    const args = await waitFor('the recording xdg-open', () => opener.opened());
    assert.equal(args, 'https://example.com/\n');

    const file = await cli(['plugin:opener|open_url', JSON.stringify({ url: 'file:///etc/passwd' })], env);
    assert.equal(file.code, 1);
    assert.equal(file.stdout, 'Not allowed to open url file:///etc/passwd');

    const ungranted = await cli(['plugin:opener|open_path', JSON.stringify({ path: '/etc/passwd' })], env);
    assert.equal(ungranted.code, 1);
    assert.equal(ungranted.stdout, 'Command plugin:opener|open_path not allowed by ACL');
  } finally {
    rmSync(bin, { recursive: true, force: true });
  }
});
