// The generator, QR, colour, image, PDF and ZIP tools in Chromium with the fake shell: each is
// opened through the search, fed its sample or a fixture made here by ImageMagick, exiftool and
// zip, and what it saves is read back by other programs.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import QRCode from 'qrcode';
import type { Download, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BAR_BACKGROUND, isCatalogRequest, openBarPage } from './support/barPage';
import { distDir } from './support/builtPage';
import { launchChromium, type Chromium } from './support/chromium';
import { buildFakeShellScript } from './support/fakeShellScript';
import { serveDirectory, type StaticServer } from './support/staticServer';
import { backToList, openTool, openToolsPanel } from './support/toolsPage';

const ZONE = 'Asia/Shanghai';
const BODY = '[data-tool-body]';

let dir = '';
const at = (name: string) => path.join(dir, name);

/** Runs an outside program; its standard error must stay empty unless `allowStderr`. */
function run(cmd: string, args: string[], options: { allowStderr?: boolean; input?: string } = {}): string {
    const result = spawnSync(cmd, args, { encoding: 'utf8', env: { ...process.env, TZ: ZONE }, input: options.input });
    if (result.status !== 0) throw new Error(`${cmd} ${args.join(' ')} failed: ${result.stderr}`);
    if (!options.allowStderr) expect(result.stderr, `${cmd} wrote to standard error`).toBe('');
    return result.stdout;
}

// the decoded bytes as they are, without a line break after them
const zbar = (file: string) => execFileSync('zbarimg', ['--quiet', '--nodbus', '--raw', '-Sbinary', file]);
const identify = (file: string) => run('identify', ['-format', '%m %wx%h', file]);

// A minimal ICC profile: the 128-byte header and one tag, a copyright text.
function iccProfile(): Buffer {
    const icc = Buffer.alloc(160);
    icc.writeUInt32BE(160, 0);
    icc.writeUInt32BE(0x02100000, 8);
    icc.write('mntrRGB XYZ ', 12, 'latin1');
    icc.write('acsp', 36, 'latin1');
    icc.writeUInt32BE(1, 128);
    icc.write('cprt', 132, 'latin1');
    icc.writeUInt32BE(144, 136);
    icc.writeUInt32BE(16, 140);
    icc.write('text', 144, 'latin1');
    icc.write('Zemlo\0', 152, 'latin1');
    return icc;
}

function makeFixtures() {
    dir = mkdtempSync(path.join(tmpdir(), 'zemlo-image-tools-'));
    run('convert', ['-size', '400x300', 'gradient:#3366ff-#f5c16c', '-quality', '90', at('photo.jpg')]);
    writeFileSync(at('profile.icc'), iccProfile());
    run('exiftool', [
        '-q',
        '-overwrite_original',
        '-Make=Kavrin',
        '-Model=K1',
        '-FNumber=2.8',
        '-ExposureTime=1/250',
        '-DateTimeOriginal=2024:05:03 07:08:09',
        '-GPSLatitude=31.2304',
        '-GPSLatitudeRef=N',
        '-GPSLongitude=121.4737',
        '-GPSLongitudeRef=E',
        '-XMP-dc:Title=private',
        '-Comment=private comment',
        '-ICC_Profile<=' + at('profile.icc'),
        at('photo.jpg'),
    ]);
    // no gamma or colour chunks, so the page reads the colour exactly as written
    run('convert', ['-size', '200x320', 'xc:#2e6be6', '-define', 'png:exclude-chunk=gAMA,cHRM,bKGD,sRGB,tIME,tEXt,zTXt', at('portrait.png')]);
    // the left half opaque red, the right half fully transparent
    run('convert', ['-size', '64x48', 'xc:none', '-fill', 'red', '-draw', 'rectangle 0,0 31,47', at('transparent.png')]);
    run('convert', ['-size', '8x8', 'xc:#00ff00', at('green.webp')]);
    writeFileSync(at('notes.txt'), 'not a picture');

    // two files of one name (the later wins) and another, with known modification times
    mkdirSync(at('first'));
    mkdirSync(at('second'));
    writeFileSync(at('first/a.txt'), 'first copy');
    writeFileSync(at('second/a.txt'), 'second copy');
    writeFileSync(at('second/b.txt'), 'bee');
    utimesSync(at('first/a.txt'), new Date('2024-01-15T09:30:20+08:00'), new Date('2024-01-15T09:30:20+08:00'));
    utimesSync(at('second/a.txt'), new Date('2024-02-01T23:59:58+08:00'), new Date('2024-02-01T23:59:58+08:00'));
    utimesSync(at('second/b.txt'), new Date('2023-07-04T12:00:00+08:00'), new Date('2023-07-04T12:00:00+08:00'));

    // archives made by zip: a plain one with a folder, and one with a password
    mkdirSync(at('tree/docs'), { recursive: true });
    writeFileSync(at('tree/readme.txt'), 'read me\n');
    writeFileSync(at('tree/docs/plan.md'), '# plan\n');
    utimesSync(at('tree/readme.txt'), new Date('2022-03-04T05:06:08+08:00'), new Date('2022-03-04T05:06:08+08:00'));
    execFileSync('zip', ['-q', '-r', at('tree.zip'), 'readme.txt', 'docs'], { cwd: at('tree'), env: { ...process.env, TZ: ZONE } });
    execFileSync('zip', ['-q', '-P', 'secret', at('locked.zip'), 'readme.txt'], { cwd: at('tree'), env: { ...process.env, TZ: ZONE } });
}

// The bytes from the start-of-scan marker on.
function scanData(bytes: Buffer): Buffer {
    const sos = bytes.indexOf(Buffer.from([0xff, 0xda]));
    expect(sos).toBeGreaterThan(0);
    return bytes.subarray(sos);
}

interface Session {
    page: Page;
    problems: string[];
    offOrigin: string[];
    downloads: Download[];
    /** Fake-shell calls made since the tools panel opened. */
    commands(): Promise<string[]>;
}

describe('generator, QR, colour, image, PDF and ZIP tools in Chromium', () => {
    let browser: Chromium;
    let server: StaticServer;
    let shellScript: string;

    beforeAll(async () => {
        makeFixtures();
        await QRCode.toFile(at('qr.png'), 'https://example.com/扫码?id=42', { width: 300 });
        shellScript = await buildFakeShellScript();
        server = await serveDirectory(distDir);
        browser = await launchChromium(undefined, { timezoneId: ZONE });
    }, 120_000);

    afterAll(async () => {
        await browser?.close();
        await server?.close();
        if (dir) rmSync(dir, { recursive: true, force: true });
    });

    async function session(): Promise<Session> {
        const { page, problems } = await openBarPage(browser.context, server.url, shellScript, {
            window: {},
            answers: {
                'plugin:clipboard-manager|read_text': null,
                'plugin:clipboard-manager|write_text': null,
            },
        });
        const origin = new URL(server.url).origin;
        const offOrigin: string[] = [];
        page.on('request', (request) => {
            const url = request.url();
            if (url.startsWith('data:') || url.startsWith(`blob:${origin}/`) || isCatalogRequest(url)) return;
            if (new URL(url).origin !== origin) offOrigin.push(url);
        });
        const downloads: Download[] = [];
        page.on('download', (download) => downloads.push(download));
        await openToolsPanel(page);
        const before = await page.evaluate(() => window.__fakeShell!.calls.length);
        return {
            page,
            problems,
            offOrigin,
            downloads,
            commands: () => page.evaluate((from) => window.__fakeShell!.calls.slice(from).map((c) => c.cmd), before),
        };
    }

    async function finish(s: Session) {
        expect(s.problems).toEqual([]);
        expect(s.offOrigin).toEqual([]);
        const commands = await s.commands();
        expect(commands.filter((cmd) => !cmd.startsWith('plugin:clipboard-manager|') && !BAR_BACKGROUND.includes(cmd))).toEqual([]);
        await s.page.close();
    }

    const body = (page: Page) => page.locator(BODY);
    const pick = (page: Page, ...files: string[]) => body(page).locator('input[type=file]').setInputFiles(files.map(at));

    async function save(page: Page, click: () => Promise<unknown>, name: string): Promise<{ file: string; suggested: string }> {
        const [download] = await Promise.all([page.waitForEvent('download'), click()]);
        const file = at(`out-${Date.now()}-${name}`);
        await download.saveAs(file);
        return { file, suggested: download.suggestedFilename() };
    }

    it('generates passwords, numbers, picks and orders, and converts colours', async () => {
        const s = await session();
        const { page } = s;

        await openTool(page, '密码生成');
        const password = page.locator('output[aria-label="密码"]');
        await expect(password.textContent()).resolves.toMatch(/^[A-Za-z0-9]{16}$/);
        await page.waitForSelector('text=强度：较强');
        await page.getByRole('button', { name: '复制' }).click();
        await page.waitForSelector('[role=status]:text-is("已复制")');
        await backToList(page);

        await openTool(page, '随机数');
        await page.getByRole('button', { name: '生成' }).click();
        const numbers = (await body(page).locator('[data-tool-result]').textContent())!.split('\n');
        expect(numbers).toHaveLength(10);
        expect(new Set(numbers).size).toBe(10);
        await page.getByLabel('最小值').fill('');
        await page.getByRole('button', { name: '生成' }).click();
        await page.waitForSelector('[role=alert]:text-is("请输入有效的最小值和最大值")');
        await backToList(page);

        await openTool(page, '随机抽取');
        await page.getByRole('button', { name: '抽取' }).click();
        const picks = (await body(page).locator('[data-tool-result]').textContent())!.split('\n');
        expect(new Set(picks).size).toBe(3);
        await backToList(page);

        await openTool(page, '随机排序');
        await page.getByLabel('可复现种子（数字，留空=真随机）').fill('42');
        await page.getByRole('button', { name: '洗牌' }).click();
        const first = await body(page).locator('[data-tool-result]').textContent();
        await page.getByRole('button', { name: '洗牌' }).click();
        await expect(body(page).locator('[data-tool-result]').textContent()).resolves.toBe(first);
        await page.waitForSelector('text=输出 5 条');
        await backToList(page);

        await openTool(page, '颜色转换');
        await page.getByLabel('HEX').fill('#abc');
        await page.getByLabel('R', { exact: true }).focus();
        await page.waitForSelector('text=rgb(170, 187, 204) · hsl(210, 25%, 73.3%)');
        await expect(page.getByLabel('HEX').inputValue()).resolves.toBe('#aabbcc');
        await page.getByLabel('H', { exact: true }).fill('360');
        await page.getByLabel('S', { exact: true }).fill('100');
        await page.getByLabel('L', { exact: true }).fill('50');
        await page.getByLabel('HEX').focus();
        await expect(page.getByLabel('HEX').inputValue()).resolves.toBe('#ff0000');
        await backToList(page);

        await openTool(page, '调色板生成');
        await page.getByRole('button', { name: '复制 #477aff' }).click();
        await page.waitForSelector('[role=status]:text-is("已复制")');
        await backToList(page);

        await openTool(page, 'CSS 渐变');
        await page.waitForSelector('code:text-is("linear-gradient(90deg, #3366FF, #F5C16C)")');
        await page.getByRole('button', { name: '复制 CSS' }).click();
        await page.waitForSelector('[role=status]:text-is("已复制")');
        await backToList(page);

        await openTool(page, '对比度检测');
        await page.waitForSelector('text=对比度 18.88 : 1，正文达标');
        await page.getByLabel('前景').fill('#777777');
        await page.waitForSelector('text=对比度 4.48 : 1，仅大字达标');
        await backToList(page);

        await openTool(page, '配色方案');
        await page.getByRole('button', { name: '示例' }).click();
        await page.getByRole('region', { name: '四色' }).getByRole('button', { name: '复制 #8000FF' }).waitFor();
        await page.getByRole('button', { name: '复制全部' }).click();
        await page.waitForSelector('[role=status]:text-is("已复制")');
        await backToList(page);

        await openTool(page, '图片取色');
        await pick(page, 'portrait.png');
        const canvas = page.getByLabel('取色画布');
        await canvas.click({ position: { x: 10, y: 10 } });
        await page.waitForSelector('text=#2E6BE6');
        await page.getByRole('button', { name: '复制 HEX' }).click();
        await page.waitForSelector('[role=status]:text-is("已复制")');
        await backToList(page);

        const writes = await page.evaluate(() =>
            window.__fakeShell!.calls.filter((c) => c.cmd === 'plugin:clipboard-manager|write_text').map((c) => c.args),
        );
        expect(writes).toContainEqual({ text: '#477aff' });
        expect(writes).toContainEqual({ text: 'background: linear-gradient(90deg, #3366FF, #F5C16C);' });
        expect(writes).toContainEqual({ text: '#2E6BE6' });
        await finish(s);
    });

    it('draws QR codes and barcodes that other readers decode, and reads a QR picture', async () => {
        const s = await session();
        const { page } = s;

        await openTool(page, '二维码生成');
        const text = 'https://example.com/路径?q=二维码&n=1';
        await page.getByLabel('链接或文本').fill(text);
        await page.getByRole('button', { name: '生成' }).click();
        await page.getByRole('img', { name: '二维码' }).waitFor();
        const qr = await save(page, () => page.getByRole('link', { name: '下载 PNG' }).click(), 'qrcode.png');
        expect(qr.suggested).toBe('qrcode.png');
        expect(zbar(qr.file).toString('utf8')).toBe(text);
        expect(identify(qr.file)).toBe('PNG 280x280');
        await page.getByRole('button', { name: '清空' }).click();
        await page.getByRole('button', { name: '生成' }).click();
        await page.waitForSelector('[role=alert]:text-is("请输入要编码的内容")');
        await backToList(page);

        await openTool(page, 'WiFi 二维码');
        await page.getByLabel('网络名称（SSID）').fill('Cafe;5G');
        await page.getByRole('button', { name: '生成' }).click();
        const payload = 'WIFI:T:WPA;S:Cafe\\;5G;P:12345678;;';
        await page.waitForSelector(`code:text-is("${payload.replace(/\\/g, '\\\\')}")`);
        const wifi = await save(page, () => page.getByRole('link', { name: '下载 PNG' }).click(), 'wifi.png');
        expect(wifi.suggested).toBe('wifi-qr.png');
        expect(zbar(wifi.file).toString('utf8')).toBe(payload);
        await backToList(page);

        await openTool(page, '名片二维码');
        await page.getByLabel('姓名 *').fill('林一');
        await page.getByLabel('公司').fill('Zemlo, Inc');
        await page.getByLabel('手机').fill('13800000000');
        await page.getByRole('button', { name: '生成' }).click();
        const card = 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:林一\r\nORG:Zemlo\\, Inc\r\nTEL;TYPE=CELL:13800000000\r\nEND:VCARD';
        await page.getByRole('img', { name: '名片二维码' }).waitFor();
        const vcardQr = await save(page, () => page.getByRole('link', { name: '下载 PNG' }).click(), 'vcard.png');
        expect(vcardQr.suggested).toBe('vcard-qr.png');
        expect(zbar(vcardQr.file)).toEqual(Buffer.from(card, 'utf8'));
        const vcf = await save(page, () => page.getByRole('button', { name: '下载 .vcf' }).click(), 'contact.vcf');
        expect(vcf.suggested).toBe('contact.vcf');
        expect(readFileSync(vcf.file)).toEqual(Buffer.from(card, 'utf8'));
        await backToList(page);

        await openTool(page, '条码生成');
        await page.getByRole('button', { name: '生成' }).click();
        await page.getByRole('img', { name: '条码' }).waitFor();
        const code128 = await save(page, () => page.getByRole('button', { name: '下载 PNG' }).click(), 'barcode.png');
        expect(code128.suggested).toBe('barcode.png');
        expect(run('zbarimg', ['--quiet', '--nodbus', code128.file]).trim()).toBe('CODE-128:ZEMLO-12345');
        await page.getByRole('radio', { name: 'EAN-13' }).click();
        await page.getByRole('button', { name: '生成' }).click();
        await page.waitForSelector('[role=alert]:text-is("EAN-13 需要 12 或 13 位数字")');
        await page.getByLabel('编码内容').fill('690123456789');
        await page.getByRole('button', { name: '生成' }).click();
        await page.waitForSelector('[role=alert]', { state: 'detached' });
        const ean = await save(page, () => page.getByRole('button', { name: '下载 PNG' }).click(), 'ean.png');
        // the check digit is added
        expect(run('zbarimg', ['--quiet', '--nodbus', ean.file]).trim()).toBe('EAN-13:6901234567892');
        await backToList(page);

        await openTool(page, '二维码识别');
        await pick(page, 'qr.png');
        await page.waitForSelector('output[aria-label="识别结果"]:text-is("https://example.com/扫码?id=42")');
        await pick(page, 'portrait.png');
        await page.waitForSelector('[role=alert]:text-is("这张图里没认出二维码")');
        await pick(page, 'notes.txt');
        await page.waitForSelector('[role=alert]:text-is("图片无法读取")');
        await backToList(page);
        await finish(s);
    });

    it('compresses, converts, crops, turns, marks, strips and encodes pictures', async () => {
        const s = await session();
        const { page } = s;

        await openTool(page, '图片压缩');
        await body(page).getByLabel('质量 70%').fill('0.5');
        await page.waitForSelector('text=质量 50%');
        await pick(page, 'photo.jpg');
        const compressLink = page.getByRole('link', { name: /^下载结果 \d+ KB$/ });
        const compressed = await save(page, () => compressLink.click(), 'compress.jpg');
        expect(compressed.suggested).toBe('photo-compress.jpg');
        expect(identify(compressed.file)).toBe('JPEG 400x300');
        await page.getByRole('img', { name: '处理结果' }).waitFor();
        await backToList(page);

        await openTool(page, '图片格式转换');
        await pick(page, 'transparent.png');
        const converted = await save(page, () => page.getByRole('link', { name: /^下载结果/ }).click(), 'convert.jpg');
        expect(converted.suggested).toBe('transparent-convert.jpg');
        expect(identify(converted.file)).toBe('JPEG 64x48');
        // the transparent half is white, not black
        const right = run('convert', [converted.file, '-format', '%[fx:int(255*p{56,24}.r)],%[fx:int(255*p{56,24}.g)],%[fx:int(255*p{56,24}.b)]', 'info:']);
        expect(right.split(',').every((c) => Number(c) >= 250)).toBe(true);
        await page.getByRole('radio', { name: 'PNG' }).click();
        await pick(page, 'transparent.png');
        const png = await save(page, () => page.getByRole('link', { name: /^下载结果/ }).click(), 'convert.png');
        expect(png.suggested).toBe('transparent-convert.png');
        expect(run('convert', [png.file, '-format', '%[fx:int(255*p{56,24}.a)]', 'info:'])).toBe('0');
        await backToList(page);

        await openTool(page, '裁剪缩放');
        await body(page).getByLabel('缩放 100%').fill('0.5');
        await pick(page, 'photo.jpg');
        const cropped = await save(page, () => page.getByRole('link', { name: /^下载结果/ }).click(), 'crop.jpg');
        expect(cropped.suggested).toBe('photo-crop.jpg');
        expect(identify(cropped.file)).toBe('JPEG 150x150');
        await backToList(page);

        await openTool(page, '旋转翻转');
        await pick(page, 'notes.txt');
        await page.waitForSelector('[role=alert]:text-is("请选择 PNG / JPEG / WebP 图片")');
        await pick(page, 'photo.jpg');
        await page.waitForSelector('text=原图 400×300');
        await page.getByRole('button', { name: '右转 90°' }).click();
        await page.waitForSelector('text=输出 300×400');
        await page.waitForFunction(() => {
            const img = document.querySelector<HTMLImageElement>('img[alt="预览"]');
            return !!img && img.complete && img.naturalWidth === 300 && img.naturalHeight === 400;
        });
        const rotated = await save(page, () => page.getByRole('button', { name: '下载 PNG' }).click(), 'rotate.png');
        expect(rotated.suggested).toBe('rotate.png');
        expect(identify(rotated.file)).toBe('PNG 300x400');
        await page.getByRole('button', { name: '右转 90°' }).click();
        await page.waitForSelector('text=输出 400×300');
        const rotatedJpeg = await save(page, () => page.getByRole('button', { name: '下载 JPEG' }).click(), 'rotate.jpg');
        expect(rotatedJpeg.suggested).toBe('rotate.jpg');
        expect(identify(rotatedJpeg.file)).toBe('JPEG 400x300');
        await backToList(page);

        await openTool(page, '图片水印');
        await pick(page, 'transparent.png');
        await page.getByRole('img', { name: '水印预览' }).waitFor();
        await page.getByRole('checkbox', { name: '平铺水印' }).check();
        const marked = await save(page, () => page.getByRole('button', { name: '下载 JPEG' }).click(), 'watermark.jpg');
        expect(marked.suggested).toBe('watermark.jpg');
        expect(identify(marked.file)).toBe('JPEG 64x48');
        await page.getByLabel('水印文字').fill(' ');
        await page.waitForSelector('[role=alert]:text-is("请输入水印文字")');
        await backToList(page);

        await openTool(page, 'EXIF 查看清除');
        await pick(page, 'transparent.png');
        await page.waitForSelector('[role=alert]:text-is("该格式不含 EXIF，仅支持 JPEG")');
        await pick(page, 'photo.jpg');
        const table = page.getByRole('table', { name: 'EXIF' });
        await table.waitFor();
        const rows = await table.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => tr.textContent));
        expect(rows).toEqual(['相机品牌Kavrin', '相机型号K1', '光圈f/2.8', '快门1/250s', '拍摄时间2024-05-03 07:08:09', 'GPS31.230400, 121.473700']);
        const stripped = await save(page, () => page.getByRole('button', { name: '清除 EXIF 并下载' }).click(), 'no-exif.jpg');
        expect(stripped.suggested).toBe('photo-no-exif.jpg');
        await page.waitForSelector('[role=status]:text-is("GPS 等隐私信息已移除")');
        const tags = JSON.parse(run('exiftool', ['-json', '-G', stripped.file]))[0] as Record<string, unknown>;
        const groups = new Set(Object.keys(tags).map((key) => key.split(':')[0]));
        for (const gone of ['EXIF', 'XMP']) expect(groups.has(gone), gone).toBe(false);
        expect(Object.keys(tags).some((key) => key.includes('GPS') || key === 'File:Comment')).toBe(false);
        expect(tags['ICC_Profile:ProfileCopyright']).toBe('Zemlo');
        expect(scanData(readFileSync(stripped.file))).toEqual(scanData(readFileSync(at('photo.jpg'))));
        await backToList(page);

        await openTool(page, '图片 ↔ Base64');
        await pick(page, 'transparent.png');
        const base64 = readFileSync(at('transparent.png')).toString('base64');
        await expect(page.getByLabel('Base64 输出').inputValue()).resolves.toBe(base64);
        await page.getByRole('radio', { name: 'DataURL' }).click();
        await expect(page.getByLabel('Base64 输出').inputValue()).resolves.toBe(`data:image/png;base64,${base64}`);
        await page.getByRole('radio', { name: 'Base64 → 图片' }).click();
        const webp = readFileSync(at('green.webp')).toString('base64');
        await page.getByLabel('粘贴 Base64 或 DataURL').fill(`data:image/webp;base64,${webp.slice(0, 20)}\n${webp.slice(20)}`);
        await page.getByRole('button', { name: '解析预览' }).click();
        await page.getByRole('img', { name: '解码预览' }).waitFor();
        const decoded = await save(page, () => page.getByRole('button', { name: '下载图片' }).click(), 'from-base64.webp');
        expect(decoded.suggested).toBe('from-base64.webp');
        expect(readFileSync(decoded.file)).toEqual(readFileSync(at('green.webp')));
        await page.getByLabel('粘贴 Base64 或 DataURL').fill('data:image/png;base64,AAAA');
        await page.getByRole('button', { name: '解析预览' }).click();
        await page.waitForSelector('[role=alert]:text-is("图片无法读取")');
        await backToList(page);
        await finish(s);
    });

    it('joins pictures into a PDF and packs, lists and extracts ZIP archives', async () => {
        const s = await session();
        const { page } = s;

        await openTool(page, '图片 → PDF');
        await pick(page, 'notes.txt');
        await page.waitForSelector('[role=alert]:text-is("请选择 PNG / JPEG / WebP 图片")');
        await pick(page, 'photo.jpg', 'portrait.png');
        await page.getByRole('list', { name: '图片列表' }).getByRole('listitem').nth(1).waitFor();
        await page.waitForSelector('text=400×300 ·');
        const pdf = await save(page, () => page.getByRole('button', { name: '生成 PDF 并下载' }).click(), 'images.pdf');
        expect(pdf.suggested).toBe('images.pdf');
        await page.waitForSelector('[role=status]:text-is("已生成并下载（不上传，PDF 在本机生成）")');
        const info = run('pdfinfo', ['-f', '1', '-l', '2', pdf.file]);
        expect(info).toMatch(/^Pages:\s+2$/m);
        expect(info).toMatch(/^PDF version:\s+1\.4$/m);
        expect(info).toMatch(/^Page\s+1 size:\s+841\.89 x 595\.28 pts/m);
        expect(info).toMatch(/^Page\s+2 size:\s+595\.28 x 841\.89 pts/m);
        const images = run('pdfimages', ['-list', pdf.file]).split('\n').slice(2).filter(Boolean).map((line) => line.trim().split(/\s+/));
        expect(images.map((cols) => [cols[0], cols[3], cols[4], cols[5], cols[8]])).toEqual([
            ['1', '400', '300', 'rgb', 'jpeg'],
            ['2', '200', '320', 'rgb', 'jpeg'],
        ]);
        run('pdftotext', [pdf.file, at('images.txt')]);
        await backToList(page);

        await openTool(page, 'ZIP 压缩解压');
        await pick(page, 'first/a.txt', 'second/a.txt', 'second/b.txt');
        const zip = await save(page, () => page.getByRole('link', { name: '下载 ZIP' }).click(), 'zemlo.zip');
        expect(zip.suggested).toBe('zemlo.zip');
        run('unzip', ['-tq', zip.file]);
        const listing = run('unzip', ['-l', zip.file]);
        expect(listing).toMatch(/ 11 +2024-02-01 23:59 +a\.txt/);
        expect(listing).toMatch(/ 3 +2023-07-04 12:00 +b\.txt/);
        expect(listing).toMatch(/2 files/);
        expect(run('unzip', ['-p', zip.file, 'a.txt'])).toBe('second copy');
        await page.getByRole('radio', { name: '解开' }).click();
        await pick(page, 'locked.zip');
        await page.waitForSelector('[role=alert]:text-is("暂不支持加密 ZIP，请先解除密码保护")');
        await pick(page, 'tree.zip');
        await page.waitForSelector('ul[aria-label="条目"] li:text-is("docs/plan.md")');
        await expect(page.locator('ul[aria-label="条目"] li').allTextContents()).resolves.toEqual(['readme.txt', 'docs/', 'docs/plan.md']);
        await pick(page, 'notes.txt');
        await page.waitForSelector('[role=alert]:text-is("ZIP 解析失败（可能已损坏）")');
        await backToList(page);

        await openTool(page, 'ZIP 预览');
        await pick(page, 'locked.zip');
        await page.waitForSelector('[role=alert]:text-is("暂不支持加密 ZIP，请先解除密码保护")');
        await pick(page, 'notes.txt');
        await page.waitForSelector('[role=alert]:text-is("请选择 .zip 文件")');
        await pick(page, 'tree.zip');
        await page.waitForSelector('text=tree.zip（2 个文件 · 15 B）');
        const recorded = await page.evaluate(() => new Date(2022, 2, 4, 5, 6, 8).toLocaleString());
        await page.waitForSelector(`label:text-is("readme.txt · 8 B · ${recorded}")`);
        await page.getByRole('button', { name: '全选' }).click();
        const before = s.downloads.length;
        await page.getByRole('button', { name: '解压选中' }).click();
        await page.waitForSelector('[role=status]:text-is("已导出 2 个文件")');
        await expect.poll(() => s.downloads.length - before).toBe(2);
        const extracted = s.downloads.slice(before);
        expect(extracted.map((d) => d.suggestedFilename()).sort()).toEqual(['plan.md', 'readme.txt']);
        for (const download of extracted) {
            const file = at(`extracted-${download.suggestedFilename()}`);
            await download.saveAs(file);
            const original = download.suggestedFilename() === 'plan.md' ? 'tree/docs/plan.md' : 'tree/readme.txt';
            expect(readFileSync(file)).toEqual(readFileSync(at(original)));
        }
        await backToList(page);
        await finish(s);
    });
});
