// The program where `cmake --install` puts it: its window is of the class its desktop entry
// names (so docks group it with the entry), and launch at login starts it from there.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, freshHome, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'zemlo-install-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const prefix = join(scratch, 'my apps');
execFileSync('cmake', ['--install', BUILD, '--prefix', prefix], { stdio: 'ignore' });
const program = join(prefix, 'bin', 'zemlo');
const entry = readFileSync(join(prefix, 'share/applications/com.kavrin.zemlo-tarvo.desktop'), 'utf8');

const home = freshHome();
const session = await webDriverSession(home, [], program);
after(() => session.close());

test('the window is of the class the desktop entry names', async () => {
  await waitFor('the bar', () => session.execute('return !!document.querySelector("[data-component=NAV-001]")'), 30000);
  const id = await waitFor('the bar window', () => visibleBarWindow(), 30000);
  // WM_CLASS(STRING) = "instance", "class"; docks match the class.
  const wmClass = x('xprop', ['-id', id, 'WM_CLASS']).match(/= "([^"]*)", "([^"]*)"$/);
  assert.ok(wmClass, 'no WM_CLASS');
  assert.match(entry, new RegExp(`^StartupWMClass=${wmClass[2]}$`, 'm'));
});

test('launch at login starts the installed program', async () => {
  const enabled = await session.invoke('plugin:autostart|enable');
  assert.equal(enabled.ok, true, JSON.stringify(enabled));
  const autostart = readFileSync(join(home.XDG_CONFIG_HOME, 'autostart', 'zemlo.desktop'), 'utf8');
  assert.equal(autostart.match(/^Exec=(.*)$/m)?.[1], `"${program}"`);
  assert.deepEqual(await session.invoke('plugin:autostart|is_enabled'), { ok: true, v: true });
});
