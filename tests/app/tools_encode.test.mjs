// Web Crypto and the legacy text decoders in the real webview: hash-uuid gives the SHA-256 of a
// text, and garble repairs GBK bytes that were read as Latin-1.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { freshHome, waitFor, webDriverSession } from './lib.mjs';

const session = await webDriverSession(freshHome());
after(() => session.close());

const PANEL = 'section[aria-label="效率工具"]';
const exists = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);
const textOf = (selector) => session.execute('return document.querySelector(arguments[0])?.textContent ?? null', [selector]);

// Clicks the first button under `scope` whose text is exactly (or, with `partly`, includes) `label`.
const press = (scope, label, partly = false) =>
  session.execute(
    `const [scope, label, partly] = arguments;
     const b = [...document.querySelectorAll(scope + ' button')]
        .find((x) => (partly ? x.textContent.includes(label) : x.textContent.trim() === label));
     if (!b) return false;
     b.click();
     return true;`,
    [scope, label, partly],
  );

// Types into a React text area the way an input event does.
const fill = (selector, value) =>
  session.execute(
    `const [selector, value] = arguments;
     const area = document.querySelector(selector);
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, value);
     area.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
    [selector, value],
  );

const openFromGroup = async (group, card) => {
  await waitFor(`the group ${group}`, () => press(`${PANEL} nav[aria-label="工具方向"]`, group));
  await waitFor(`the card ${card}`, () => press(`${PANEL} li`, card, true));
};

const back = async () => {
  assert.equal(await press(PANEL, '返回列表', true), true);
  await waitFor('the list view', () => exists('input[aria-label="搜索工具"]'));
};

test('hash-uuid digests a text with Web Crypto in the webview', async () => {
  await waitFor('the bar', () => exists('[data-component="NAV-001"]'));
  await session.execute('document.querySelector(\'[aria-label="常用工具"]\').click(); return true;');
  await waitFor('the tools panel', () => exists(`${PANEL} nav[aria-label="工具分类"]`));
  assert.equal(await press(`${PANEL} nav[aria-label="工具分类"]`, '编码与加密'), true);
  await openFromGroup('哈希与签名', 'Hash / UUID');

  const text = '真实窗口里的 Web Crypto';
  const area = 'textarea[aria-label="要计算哈希的文本"]';
  await waitFor('hash-uuid drawn', () => exists(area));
  await fill(area, text);
  assert.equal(await press(PANEL, '计算 Hash'), true);
  const expected = createHash('sha256').update(text, 'utf8').digest('hex');
  await waitFor('the digest', async () => (await textOf(`${PANEL} section[aria-label="Hash"] pre`)) === expected);
  await back();
});

test('garble repairs a GBK sample with the webview decoders', async () => {
  await openFromGroup('编解码', '乱码修复');
  const area = 'textarea[aria-label="疑似乱码文本"]';
  await waitFor('garble drawn', () => exists(area));
  // "中文乱码" in GBK, read as Latin-1
  await fill(area, 'ÖÐÎÄÂÒÂë');
  await waitFor('the repair', async () => (await textOf(`${PANEL} ol[aria-label="候选"] li p`)) === '中文乱码');
  assert.equal(await textOf(`${PANEL} ol[aria-label="候选"] li span`), 'gbk · 分数 100.0');
  await back();
});
