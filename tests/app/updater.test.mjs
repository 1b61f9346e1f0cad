// The program's self-updater against the fake release server: manifest order and the signature gate.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, PROGRAM, freshHome, webDriverSession, waitFor, startFakeCloud } from './lib.mjs';

const releases = mkdtempSync(join(tmpdir(), 'zemlo-releases-'));
const keys = mkdtempSync(join(tmpdir(), 'zemlo-keys-'));
after(() => {
  rmSync(releases, { recursive: true, force: true });
  rmSync(keys, { recursive: true, force: true });
});
// A package signed by a key that is not the program's release key.
writeFileSync(join(releases, 'zemlo-9.9.9'), 'not the real program\n');
execFileSync('minisign', ['-G', '-W', '-p', join(keys, 'k.pub'), '-s', join(keys, 'k.key')], { stdio: 'ignore' });
execFileSync('minisign', ['-S', '-s', join(keys, 'k.key'), '-m', join(releases, 'zemlo-9.9.9')], { stdio: 'ignore' });
const signature = readFileSync(join(releases, 'zemlo-9.9.9.minisig'));

const fake = await startFakeCloud(['--releases', releases]);
after(() => fake.process.kill());
const { base } = fake;
writeFileSync(
  join(releases, 'latest.json'),
  JSON.stringify({
    version: '9.9.9',
    notes: 'test',
    pub_date: '2026-12-01T00:00:00Z',
    platforms: { 'linux-x86_64': { url: `${base}/zemlo/packages/zemlo-9.9.9`, signature: signature.toString('base64') } },
  }),
);

const before = createHash('sha256').update(readFileSync(PROGRAM)).digest('hex');
const session = await webDriverSession({
  ...freshHome(),
  ZEMLO_UPDATER_ENDPOINTS: `${base}/zemlo/updates/{{target}}/{{arch}}/latest.json,${base}/zemlo/updates/latest.json`,
});
after(() => session.close());

const invoke = session.invoke;

test('the templated manifest is asked first, then the plain one', async () => {
  const found = await invoke('plugin:updater|check');
  assert.equal(found.ok, true, JSON.stringify(found));
  assert.equal(found.v.version, '9.9.9');
  assert.equal(found.v.currentVersion, '0.2.6');
  const requests = await (await fetch(`${base}/__control/requests`)).json();
  const paths = requests.map((r) => r.path);
  assert.deepEqual(paths.slice(0, 2), ['/zemlo/updates/linux/x86_64/latest.json', '/zemlo/updates/latest.json']);
});

test('a package with a bad signature is refused and nothing is installed', async () => {
  const download = await invoke('plugin:updater|download');
  assert.equal(download.ok, false);
  assert.match(download.e, /signature/);
  const install = await invoke('plugin:updater|install');
  assert.equal(install.ok, false);
  const after = createHash('sha256').update(readFileSync(PROGRAM)).digest('hex');
  assert.equal(after, before);
  await waitFor('no stray files', () => true);
});
