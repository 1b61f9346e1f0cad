// The notebook in the real program, signed in against zemlo-fake-cloud and run under the C locale: a
// todo typed into the page reaches the cloud, zemlo-cli lists it, and its "·待同步" mark goes once
// the cloud has it; the todo's date field and the toolkit speak Chinese.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { cropArea, geometry, screenshot, sleep, startFakeCloud, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';
import { runCli, signInThroughCli } from './cli_session.mjs';

const fake = await startFakeCloud();
after(() => fake.process.kill('SIGTERM'));
const { env, user } = await signInThroughCli(fake.base, 'notebook@zemlo.test');
const session = await webDriverSession({ ...env, DISPLAY: process.env.DISPLAY, LANG: 'C', LC_ALL: '', LC_MESSAGES: '' });
after(() => session.close());

const has = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);

test('a todo typed in the notebook reaches the cloud and loses its 待同步 mark', async () => {
  const content = `ship the weekly report ${Date.now()}`;
  await waitFor('the bar', () => has('[data-component=NAV-001]'), 30000);
  const id = await waitFor('the bar window', () => visibleBarWindow(), 30000);
  await session.execute('document.querySelector(\'button[aria-label^="正事"]\').click(); return true;');
  await waitFor('the focus in the todo composer', () =>
    session.execute('return document.activeElement?.getAttribute("aria-label") === "新待办"'),
  30000);

  // Each state of the new row is recorded, from the key press on: marked or not.
  await session.execute(
    `const content = arguments[0];
     window.__marks = [];
     const look = () => {
       const box = [...document.querySelectorAll('[aria-label="待办内容"]')].find((b) => b.value === content);
       const mark = box ? box.closest('li').textContent.includes('·待同步') : null;
       if (mark !== null && window.__marks.at(-1) !== mark) window.__marks.push(mark);
     };
     new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });
     return true;`,
    [content],
  );
  x('xdotool', ['windowactivate', '--sync', id]);
  x('xdotool', ['type', '--delay', '40', content]);
  x('xdotool', ['key', 'Return']);
  await waitFor('the row synced', () => session.execute('return window.__marks.at(-1) === false'), 30000);
  assert.deepEqual(await session.execute('return window.__marks'), [true, false]);

  const created = (await (await fetch(`${fake.base}/__control/requests`)).json()).filter((r) => r.path === '/createMemo');
  assert.equal(created.length, 1);
  assert.equal(JSON.parse(created[0].body).content, content);
  const listed = runCli(env, 'get_memos', { uid: user.uid, offset: 0, kind: 'todo' });
  assert.equal(listed.ok, true, listed.stderr);
  const items = JSON.parse(listed.answer).items;
  assert.ok(items.some((memo) => memo.content === content && memo.isDone !== true), listed.answer);
});

test('under the C locale the todo\'s date field and the toolkit speak Chinese', async () => {
  const chinese = x('locale', ['-a']).split('\n').some((name) => /^zh_CN\.utf-?8$/i.test(name));
  const chosen = chinese
    ? "[shell] the locale is C: the toolkit's dialogs use zh_CN.UTF-8"
    : '[shell] the locale is C, and zh_CN.UTF-8 is not installed';
  assert.ok(session.lines.some((line) => line.startsWith(chosen)), session.lines.join('\n'));
  assert.equal(await session.execute('return navigator.language'), 'zh-CN');

  // The composer's 到期日, with a date: the artifact shows how the engine draws it.
  const field = 'form input[type=date]';
  await session.execute(
    `const field = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '2026-12-15');
     field.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
    [field],
  );
  assert.equal(await session.execute('return document.querySelector(arguments[0]).value', [field]), '2026-12-15');
  const g = geometry(visibleBarWindow());
  const [left, top, width, height] = await session.execute(
    'const r = document.querySelector(arguments[0]).closest("label").getBoundingClientRect(); return [r.x, r.y, r.width, r.height];',
    [field],
  );
  await sleep(500); // the new value reaches the screen
  cropArea(screenshot('todo-date.png'), { x: g.x + Math.round(left) - 4, y: g.y + Math.round(top) - 4, width: Math.round(width) + 8, height: Math.round(height) + 8 }, 'field');
});

test('a tab comes in at the top while the last one slides away, and the panel stays where it was', async () => {
  const scrolled = () =>
    session.execute(
      'return [...document.querySelectorAll("[data-component=MDL-001] *")].filter((e) => e.scrollTop > 0).length',
    );
  for (const tab of ['时间', '记事', '待办']) {
    // The tops of the tab panel's children in the frame after the click: the leaving tab and the new one.
    const tops = await session.executeAsync(
      `const [label, done] = arguments;
       [...document.querySelectorAll('[role=tab]')].find((b) => b.textContent === label).click();
       requestAnimationFrame(() => done([...document.querySelector('[role=tabpanel]').children].map((c) => Math.round(c.getBoundingClientRect().top))));`,
      [tab],
    );
    assert.equal(tops.length, 2, `${tab}: ${tops}`);
    assert.equal(tops[0], tops[1], `${tab}: the new tab starts below the leaving one`);
    // The new tab's first field takes the focus 80 ms in; the engine would scroll to a field out of sight.
    await sleep(1200);
    assert.equal(await scrolled(), 0, `${tab}: the panel scrolled`);
  }
});
