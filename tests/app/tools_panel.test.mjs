// The tools panel in the real program: the clipboard pre-fill goes through the program's own
// clipboard service, and a tool that works in a worker runs in the real webview.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { freshHome, waitFor, webDriverSession } from './lib.mjs';

const session = await webDriverSession(freshHome());
after(() => session.close());

const invoke = session.invoke;

const exists = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);
const click = (selector) => session.execute('document.querySelector(arguments[0]).click(); return true;', [selector]);
const valueOf = (selector) => session.execute('return document.querySelector(arguments[0])?.value ?? null', [selector]);

// Clicks the card whose name is `name` in the list view.
const openCard = (name) =>
  session.execute(
    `const card = [...document.querySelectorAll('section[aria-label="效率工具"] li button')]
        .find((b) => b.textContent.includes(arguments[0]));
     card.click();
     return true;`,
    [name],
  );

const back = async () => {
  await session.execute(
    `[...document.querySelectorAll('section[aria-label="效率工具"] button')].find((b) => b.textContent.includes('返回列表')).click();
     return true;`,
  );
  await waitFor('the list view', () => exists('input[aria-label="搜索工具"]'));
};

test('text written through the clipboard service pre-fills word-count', async () => {
  await waitFor('the bar', () => exists('[data-component="NAV-001"]'));
  const text = '剪贴板里的一段话\nsecond line';
  assert.deepEqual(await invoke('plugin:clipboard-manager|write_text', { text }), { ok: true, v: null });
  assert.deepEqual(await invoke('plugin:clipboard-manager|read_text'), { ok: true, v: text });

  await click('[aria-label="常用工具"]');
  await waitFor('the tools panel', () => exists('section[aria-label="效率工具"] li button'));
  await click('section[aria-label="效率工具"] nav[aria-label="工具分类"] button:nth-child(2)');
  await waitFor('the text tools', () => exists('section[aria-label="效率工具"] li'));
  await openCard('字数统计');
  const area = 'textarea[aria-label="粘贴要统计的文本"]';
  await waitFor('word-count drawn', () => exists(area));
  assert.equal(await valueOf(area), text);
  await back();
});

test('the regex tool matches in its worker inside the webview', async () => {
  await session.execute(
    `[...document.querySelectorAll('nav[aria-label="工具方向"] button')].find((b) => b.textContent === '对比与匹配').click();
     return true;`,
  );
  await waitFor('the matching tools', () =>
    session.execute('return document.body.textContent.includes("正则测试")'),
  );
  await openCard('正则测试');
  await waitFor('the matches', () =>
    session.execute('return document.body.textContent.includes("匹配 2 处：12、3")'),
  );
  await back();
});

// Sets a text area as typing does, through the element's own value setter and an input event.
const fill = (selector, text) =>
  session.execute(
    `const area = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[1]);
     area.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
    [selector, text],
  );

const chooseGroup = (label) =>
  session.execute(
    `[...document.querySelectorAll('nav[aria-label="工具方向"] button')].find((b) => b.textContent === arguments[0]).click();
     return true;`,
    [label],
  );

test('text-diff compares and the Markdown preview parses in their workers inside the webview', async () => {
  await chooseGroup('对比与匹配');
  await waitFor('the matching tools', () => session.execute('return document.body.textContent.includes("Diff 对比")'));
  await openCard('Diff 对比');
  await waitFor('text-diff drawn', () => exists('textarea[aria-label="对照"]'));
  await fill('textarea[aria-label="原文"]', 'a\nb\n');
  await fill('textarea[aria-label="对照"]', 'a\nc\n');
  await session.execute(
    `[...document.querySelectorAll('button')].find((b) => b.textContent === '对比').click();
     return true;`,
  );
  await waitFor('the diff', () =>
    session.execute(
      `return document.querySelector('[data-diff="removed"]')?.textContent === '- b\\n' &&
         document.querySelector('[data-diff="added"]')?.textContent === '+ c\\n';`,
    ),
  );
  await back();

  await chooseGroup('Markdown');
  await waitFor('the Markdown tools', () => session.execute('return document.body.textContent.includes("Markdown 预览")'));
  await openCard('Markdown 预览');
  await waitFor('markdown-preview drawn', () => exists('textarea[aria-label="Markdown"]'));
  // long enough that only the worker draws it
  const sections = 1000;
  let markdown = '';
  for (let i = 0; i < sections; i++) markdown += `## 第 ${i} 节\n\n- **要点** 与 [链接](https://example.com/${i})\n\n`;
  await fill('textarea[aria-label="Markdown"]', markdown);
  await waitFor('the long document drawn', () =>
    session.execute('return document.querySelectorAll(\'article[aria-label="预览"] h2\').length === arguments[0];', [sections]),
  );
  await back();
});
