// Downloads in the real program: the page's own download links are saved in the user's download
// folder under new names, each announced on the desktop (a click shows the file in its folder),
// and the picture tools' workers and previews run in the webview.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freshHome, startDesktopServices, waitFor, webDriverSession } from './lib.mjs';

const home = freshHome();
const downloads = join(home.HOME, 'saved pictures');
mkdirSync(downloads);
mkdirSync(home.XDG_CONFIG_HOME, { recursive: true });
writeFileSync(join(home.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);

// The desktop's notification service and file manager on the test session's bus; every notice
// with a default action is clicked at once.
const desktop = await startDesktopServices(join(home.HOME, 'desktop-calls'), ['--click']);
const session = await webDriverSession(home);
after(async () => {
  await session.close();
  await desktop.stop();
});

const exists = (selector) => session.execute('return !!document.querySelector(arguments[0])', [selector]);
const bodyText = () => session.execute('return document.body.textContent');

// Types into a React-controlled field the way a user's input event would.
const type = (selector, value) =>
  session.execute(
    `const el = document.querySelector(arguments[0]);
     const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, arguments[1]);
     el.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
    [selector, value],
  );

const clickText = (selector, text) =>
  session.execute(
    `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]);
     if (!el) return false;
     el.click();
     return true;`,
    [selector, text],
  );

// Clicks once the control is there: a link or button can come a render after what the test waited for.
const press = (selector, text) => waitFor(`"${text}"`, () => clickText(selector, text));

// Hands a file to the open tool's file input.
const chooseFile = (file, name, mime) =>
  session.execute(
    `const [data, name, mime] = arguments;
     const binary = atob(data);
     const bytes = new Uint8Array(binary.length);
     for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
     const list = new DataTransfer();
     list.items.add(new File([bytes], name, { type: mime }));
     const input = document.querySelector('[data-tool-body] input[type=file]');
     input.files = list.files;
     input.dispatchEvent(new Event('change', { bubbles: true }));
     return true;`,
    [readFileSync(file).toString('base64'), name, mime],
  );

async function openTool(name) {
  await type('input[aria-label="搜索工具"]', name);
  // A card's button reads its name, then its description.
  await waitFor(`the card ${name}`, () =>
    session
      .execute(
        `const card = [...document.querySelectorAll('section[aria-label="效率工具"] li button')]
            .find((b) => b.querySelector('span > span')?.textContent.trim() === arguments[0]);
         card?.click();
         return !!card;`,
        [name],
      )
      .catch(() => false),
  );
  await waitFor(`${name} drawn`, () => exists('[data-tool-body] [data-tool-frame]'));
}

async function back() {
  await press('section[aria-label="效率工具"] button', '返回列表');
  await waitFor('the list view', () => exists('input[aria-label="搜索工具"]'));
}

const saved = () => readdirSync(downloads).sort();
// A download's file appears before its bytes are written: a PNG is whole once it ends with its
// IEND chunk.
const PNG_END = Buffer.from([0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]);
const wholePng = (file) => existsSync(file) && readFileSync(file).subarray(-8).equals(PNG_END);

test('"下载 PNG" of qrcode leaves a QR picture in the download folder, a second one under a new name', async () => {
  await waitFor('the bar', () => exists('[data-component="NAV-001"]'));
  await session.execute('document.querySelector(\'[aria-label="常用工具"]\').click(); return true;');
  await waitFor('the tools panel', () => exists('input[aria-label="搜索工具"]'));

  await openTool('二维码生成');
  await type('textarea[aria-label="链接或文本"]', 'https://example.com/下载?n=1');
  await press('button', '生成');
  await waitFor('the QR picture', () => exists('img[alt="二维码"]'));
  await press('a', '下载 PNG');
  await waitFor('qrcode.png', () => wholePng(join(downloads, 'qrcode.png')));
  const decoded = execFileSync('zbarimg', ['--quiet', '--nodbus', '--raw', '-Sbinary', join(downloads, 'qrcode.png')]).toString('utf8');
  assert.equal(decoded, 'https://example.com/下载?n=1');

  await press('a', '下载 PNG');
  await waitFor('the second copy', () => wholePng(join(downloads, 'qrcode (1).png')));
  assert.deepEqual(saved(), ['qrcode (1).png', 'qrcode.png']);
  assert.deepEqual(readFileSync(join(downloads, 'qrcode (1).png')), readFileSync(join(downloads, 'qrcode.png')));

  // Each saved file was announced, and the click on its notice showed it selected in its folder.
  const calls = await waitFor('both notices clicked', () => {
    const all = desktop.calls();
    return all.filter((c) => c.call === 'ShowItems').length === 2 ? all : null;
  });
  const notices = calls.filter((c) => c.call === 'Notify');
  assert.deepEqual(notices.map((n) => n.summary), ['已保存到下载：qrcode.png', '已保存到下载：qrcode (1).png']);
  for (const notice of notices) {
    assert.equal(notice.app_name, 'Zemlo');
    assert.equal(notice.hints['desktop-entry'], 'com.kavrin.zemlo-tarvo');
    assert.equal(notice.actions[0], 'default');
  }
  const shown = calls.filter((c) => c.call === 'ShowItems').map((c) => c.uris.map((u) => fileURLToPath(u)));
  assert.deepEqual(shown, [[join(downloads, 'qrcode.png')], [join(downloads, 'qrcode (1).png')]]);
  await back();
});

test('qr-decode reads a picture in its worker inside the webview', async () => {
  await openTool('二维码识别');
  await chooseFile(join(downloads, 'qrcode.png'), 'qrcode.png', 'image/png');
  await waitFor('the decoded text', async () => (await bodyText()).includes('https://example.com/下载?n=1'), 30000);
  await back();
});

test('image-rotate shows its preview and saves what downloadBlob hands over', async () => {
  const picture = join(home.HOME, 'wide.png');
  execFileSync('convert', ['-size', '60x40', 'xc:#3366ff', picture]);
  await openTool('旋转翻转');
  await chooseFile(picture, 'wide.png', 'image/png');
  await waitFor('the source size', async () => (await bodyText()).includes('原图 60×40'), 30000);
  await press('button', '右转 90°');
  await waitFor('a drawn preview', () =>
    session.execute(`const img = document.querySelector('img[alt="预览"]');
                     return !!img && img.complete && img.naturalWidth === 40 && img.naturalHeight === 60;`),
  30000);
  await press('button', '下载 PNG');
  await waitFor('rotate.png', () => wholePng(join(downloads, 'rotate.png')));
  assert.equal(execFileSync('identify', ['-format', '%wx%h', join(downloads, 'rotate.png')]).toString(), '40x60');
  await back();
});

test('a download that cannot be saved says so on the desktop', async () => {
  await openTool('二维码生成');
  await type('textarea[aria-label="链接或文本"]', 'https://example.com/');
  await press('button', '生成');
  await waitFor('the QR picture', () => exists('img[alt="二维码"]'));
  // The download folder is a file now.
  renameSync(downloads, `${downloads} before`);
  writeFileSync(downloads, '');
  const before = desktop.calls().length;
  await press('a', '下载 PNG');
  const failed = await waitFor('the failure notice', () => desktop.calls().slice(before).find((c) => c.call === 'Notify'));
  assert.match(failed.summary, /^下载失败：打不开下载文件夹: /);
  assert.deepEqual(failed.actions, []);
  await back();
});
