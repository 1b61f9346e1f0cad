// The encoding, developer data, time and cron tools in Chromium with the fake shell: each
// opened from the panel and fed its sample or defaults; file hashing through the file chooser;
// the time tools in two time zones and under Playwright's clock.
import { createHash, createHmac } from 'node:crypto';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callsOf, openBarPage } from './support/barPage';
import { useBuiltPage } from './support/builtPage';
import { launchChromium, type Chromium } from './support/chromium';
import { backToList, openTool, openToolsPanel, TOOLS_PANEL } from './support/toolsPage';

const SHELL = {
    'plugin:clipboard-manager|read_text': null,
    'plugin:clipboard-manager|write_text': null,
};

const area = (page: Page, label: string) => page.getByRole('textbox', { name: label, exact: true });
const button = (page: Page, name: string) => page.getByRole('button', { name, exact: true });
const body = (page: Page) => page.locator(`${TOOLS_PANEL} [data-tool-body]`);

// Waits until an element under `selector` has exactly `text` as its content.
const waitForText = async (page: Page, selector: string, text: string) => {
    await page.waitForFunction(
        ([sel, expected]) => Array.from(document.querySelectorAll(sel!)).some((el) => el.textContent === expected),
        [selector, text],
    );
};
const resultIs = (page: Page, text: string) => waitForText(page, `${TOOLS_PANEL} [data-tool-result]`, text);
const statusIs = (page: Page, text: string) => waitForText(page, `${TOOLS_PANEL} [role="status"]`, text);
const bodyHas = (page: Page, text: string) => body(page).getByText(text, { exact: true }).first().waitFor();

const jwtPart = (value: unknown) => Buffer.from(JSON.stringify(value)).toString('base64url');

// Each tool by its card name, what it is fed and what it must show.
const TOOL_RUNS: { name: string; run(page: Page): Promise<void> }[] = [
    {
        name: 'Base64 编解码',
        async run(page) {
            await area(page, '输入文本或 Base64').fill('中');
            await button(page, '编码').click();
            await resultIs(page, '5Lit');
            await area(page, '输入文本或 Base64').fill('%%%');
            await button(page, '解码').click();
            await bodyHas(page, '不是合法的 Base64');
        },
    },
    {
        name: 'URL 编解码',
        async run(page) {
            await area(page, '输入文本或 URL').fill('a b&c');
            await button(page, '编码').click();
            await resultIs(page, 'a%20b%26c');
            await page.getByRole('radio', { name: '完整 URL' }).click();
            await button(page, '编码').click();
            await resultIs(page, 'a%20b&c');
        },
    },
    {
        name: 'JWT 解码',
        async run(page) {
            await area(page, '粘贴 JWT').fill(`${jwtPart({ alg: 'HS256' })}.${jwtPart({ sub: '1', exp: 'never' })}.sig`);
            await button(page, '解码').click();
            await resultIs(page, '{\n  "alg": "HS256"\n}');
            await resultIs(page, '{\n  "sub": "1",\n  "exp": "never"\n}');
        },
    },
    { name: '摩斯密码', run: (page) => resultIs(page, '... --- ...') },
    { name: '进制转换', run: (page) => resultIs(page, 'FF') },
    {
        name: 'HTML 实体',
        async run(page) {
            await button(page, '示例').click();
            await resultIs(page, '&lt;div class=&quot;a&quot;&gt;中 &amp; 文&lt;/div&gt;');
            await button(page, '双向切换').click();
            await resultIs(page, '<div class="a">中 & 文</div>');
        },
    },
    {
        name: 'Unicode 转义',
        async run(page) {
            await button(page, '示例').click();
            await resultIs(page, '\\u4e2d\\u6587\\ud83d\\ude00');
        },
    },
    {
        name: '乱码修复',
        async run(page) {
            await area(page, '疑似乱码文本').fill('ÖÐÎÄÂÒÂë');
            await waitForText(page, `${TOOLS_PANEL} ol[aria-label="候选"] li:first-child p`, '中文乱码');
            await bodyHas(page, 'gbk · 分数 100.0');
            await area(page, '疑似乱码文本').fill('');
            await button(page, '尝试修复').click();
            await bodyHas(page, '请粘贴疑似乱码文本');
        },
    },
    {
        name: 'Hash / UUID',
        async run(page) {
            await area(page, '要计算哈希的文本').fill('abc');
            await button(page, '计算 Hash').click();
            await resultIs(page, 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
            await page.getByRole('radio', { name: 'MD5' }).click();
            await button(page, '计算 Hash').click();
            await resultIs(page, '900150983cd24fb0d6963f7d28e17f72');
            await button(page, '生成 UUID').click();
            const uuid = await page.getByLabel('UUID', { exact: true }).textContent();
            expect(uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
        },
    },
    {
        name: 'HMAC 生成',
        async run(page) {
            await button(page, '生成 HMAC-SHA256').click();
            await resultIs(page, '9307b3b915efb5171ff14d8cb55fbcc798c6c0ef1456d66ded1a6aa723a58b7b');
            await page.getByLabel('密钥').fill('');
            await button(page, '生成 HMAC-SHA256').click();
            await resultIs(page, createHmac('sha256', '').update('hello').digest('hex'));
        },
    },
    {
        name: '文件哈希',
        async run(page) {
            await bodyHas(page, '点击或拖拽文件到此处');
            await button(page, '计算').click();
            await bodyHas(page, '请先选择文件');
        },
    },
    {
        name: 'CRC32 校验',
        async run(page) {
            await button(page, '示例').click();
            await waitForText(page, `${TOOLS_PANEL} pre[aria-label="CRC32"]`, '十六进制：CBF43926\n十进制：3421780262');
        },
    },
    {
        name: 'JSON 格式化',
        async run(page) {
            await area(page, '粘贴 JSON').fill('{"a":[1]}');
            await button(page, '格式化').click();
            await resultIs(page, '{\n  "a": [\n    1\n  ]\n}');
            await button(page, '压缩').click();
            await resultIs(page, '{"a":[1]}');
        },
    },
    {
        name: 'CSV ↔ JSON',
        async run(page) {
            await area(page, '粘贴 CSV 或 JSON 数组').fill('name\n张三');
            await button(page, 'CSV → JSON').click();
            await resultIs(page, '[\n  {\n    "name": "张三"\n  }\n]');
            await area(page, '粘贴 CSV 或 JSON 数组').fill('[{"a":1},{"b":{"c":2}}]');
            await button(page, 'JSON → CSV').click();
            await resultIs(page, 'a,b\r\n1,\r\n,"{""c"":2}"');
        },
    },
    {
        name: 'YAML ↔ JSON',
        async run(page) {
            await button(page, '转成 JSON').click();
            await resultIs(page, '{\n  "name": "Zemlo",\n  "count": 1\n}');
        },
    },
    {
        name: 'JSON → TS',
        async run(page) {
            await button(page, '示例').click();
            await expect
                .poll(() => area(page, 'TypeScript 类型').inputValue())
                .toBe('interface Meta {\n  ok: boolean;\n}\ninterface Root {\n  id: number;\n  name: string;\n  tags: string[];\n  meta: Meta;\n}');
        },
    },
    {
        name: 'XML ↔ JSON',
        async run(page) {
            await button(page, '转换').click();
            await resultIs(page, '{\n  "root": {\n    "a": {\n      "@x": "1",\n      "#text": "hi"\n    },\n    "b": "2"\n  }\n}');
        },
    },
    {
        name: 'SQL 格式化',
        async run(page) {
            await button(page, '示例').click();
            await expect
                .poll(() => area(page, '格式化结果').inputValue())
                .toBe('SELECT a, b\nFROM t\nWHERE a = 1\n  AND b = 2\nORDER BY a DESC');
        },
    },
    {
        name: 'URL 参数解析',
        async run(page) {
            await button(page, '示例').click();
            await page.locator(`${TOOLS_PANEL} table[aria-label="查询参数"] td:text-is("中")`).waitFor();
            await page.getByRole('radio', { name: '构建' }).click();
            await resultIs(page, 'q=%E4%B8%AD%E6%96%87+%E8%AF%8D&page=2');
        },
    },
    {
        name: '时间戳转换',
        async run(page) {
            await area(page, '时间戳或日期，例如 1726890000 / 2026-09-21T10:00:00Z').fill('1726890000');
            await button(page, '时间戳转日期').click();
            await body(page).locator('[data-tool-result]:has-text("UTC：2024-09-21T03:40:00.000Z")').waitFor();
        },
    },
    {
        name: '批量时间戳',
        async run(page) {
            await page.locator(`${TOOLS_PANEL} table[aria-label="转换结果"] td:text-is("2023-11-15 06:13:20")`).first().waitFor();
        },
    },
    {
        name: '世界时钟',
        async run(page) {
            await expect.poll(() => body(page).locator('time').count()).toBe(6);
            await expect(body(page).locator('time').first().textContent()).resolves.toMatch(/^\d{2}:\d{2}:\d{2}$/);
        },
    },
    { name: '倒计时 / 计时器', run: (page) => waitForText(page, `${TOOLS_PANEL} [role="timer"]`, '01:00') },
    {
        name: '跨时区会议',
        async run(page) {
            await page.locator(`${TOOLS_PANEL} table[aria-label="各城市时间"] td:text-is("纽约")`).waitFor();
            await bodyHas(page, '复制会议时间');
        },
    },
    {
        name: '日期差 / 时区',
        async run(page) {
            await button(page, '计算差').click();
            await statusIs(page, '同一时刻');
            await body(page).locator('p[data-zone="Asia/Shanghai"]').waitFor();
        },
    },
    { name: '日期计算', run: (page) => statusIs(page, '相差 288 天（约 41.1 周）') },
    { name: '日期加减', run: (page) => statusIs(page, '2026-10-23') },
    { name: '周数 / 季度', run: (page) => statusIs(page, '2026 年第 42 周，第 4 季度') },
    {
        name: '工作日计算',
        async run(page) {
            await page.getByRole('radio', { name: '区间统计' }).click();
            await statusIs(page, '工作日 3 天 · 休息日 8 天');
        },
    },
    {
        name: '年龄计算',
        async run(page) {
            await button(page, '示例').click();
            await body(page).locator('dd:text-is("36")').waitFor();
        },
    },
    {
        name: '农历公历转换',
        async run(page) {
            await bodyHas(page, '农历：2024年正月初一');
            await page.getByRole('radio', { name: '农历 → 公历' }).click();
            await statusIs(page, '公历：2024-02-10');
        },
    },
    { name: 'Cron 解析', run: (page) => bodyHas(page, '周：周一') },
    {
        name: 'Cron 生成',
        async run(page) {
            await bodyHas(page, '0 9 * * 1-5');
            await bodyHas(page, '09:00 · 周一至周五');
        },
    },
];

describe('the encoding, developer data, time and cron tools', () => {
    const built = useBuiltPage();

    describe('opened from the panel in Chromium', () => {
        const open = () =>
            openBarPage(built.browser.context, built.server.url, built.shellScript, { window: {}, answers: SHELL });

        it('opens each of the 33 tools from the panel and sees its output', async () => {
            expect(TOOL_RUNS).toHaveLength(33);
            const { page, problems } = await open();
            await openToolsPanel(page);
            for (const tool of TOOL_RUNS) {
                await openTool(page, tool.name);
                try {
                    await tool.run(page);
                } catch (error) {
                    throw new Error(`${tool.name}: ${String(error)}`, { cause: error });
                }
                await backToList(page);
            }
            expect(problems).toEqual([]);
            await page.close();
        }, 240_000);

        it('keeps the json row 格式化/压缩/清空 in place whatever the result and the error line', async () => {
            const { page, problems } = await open();
            await openToolsPanel(page);
            await openTool(page, 'JSON 格式化');
            const rowTop = async () => (await button(page, '格式化').boundingBox())!.y;
            const start = await rowTop();
            const tops: number[] = [];
            const input = area(page, '粘贴 JSON');
            await input.fill(JSON.stringify({ list: Array.from({ length: 60 }, (_, i) => ({ i })) }));
            await button(page, '格式化').click();
            await page.locator(`${TOOLS_PANEL} [data-tool-result]`).getByText('"i": 59').waitFor();
            tops.push(await rowTop());
            await button(page, '压缩').click();
            await resultIs(page, await input.inputValue());
            tops.push(await rowTop());
            await input.fill('{a:1}');
            await button(page, '格式化').click();
            await bodyHas(page, 'JSON 格式不正确，问题在第 2 个字符附近');
            tops.push(await rowTop());
            await input.fill('"x"');
            await button(page, '压缩').click();
            await resultIs(page, '"x"');
            tops.push(await rowTop());
            await button(page, '清空').click();
            tops.push(await rowTop());
            expect(tops).toEqual(tops.map(() => start));
            expect(problems).toEqual([]);
            await page.close();
        });

        it('hashes files picked through the file chooser: an empty one, and 9 MB with progress', async () => {
            const { page, problems } = await open();
            await openToolsPanel(page);
            await openTool(page, '文件哈希');
            const pick = async (name: string, buffer: Buffer) => {
                const chooser = page.waitForEvent('filechooser');
                await page.getByRole('button', { name: '选择文件' }).click();
                await (await chooser).setFiles({ name, mimeType: 'application/octet-stream', buffer });
            };
            const digests = () => body(page).locator('ul[aria-label="哈希结果"] code').allTextContents();

            await pick('empty.bin', Buffer.alloc(0));
            await bodyHas(page, 'empty.bin（0 B）');
            await button(page, '计算').click();
            await body(page).locator('ul[aria-label="哈希结果"]').waitFor();
            expect(await digests()).toEqual([
                'd41d8cd98f00b204e9800998ecf8427e',
                'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855',
            ]);

            const big = Buffer.alloc(9 * 1024 * 1024);
            for (let i = 0; i < big.length; i += 4) big.writeUInt32LE((i * 2654435761) >>> 0, i);
            await pick('big.bin', big);
            await bodyHas(page, 'big.bin（9.00 MB）');
            await page.evaluate(() => {
                const seen: string[] = [];
                (window as { __progress?: string[] }).__progress = seen;
                new MutationObserver(() => {
                    const bar = document.querySelector('[role="progressbar"]');
                    if (bar?.textContent && seen.at(-1) !== bar.textContent) seen.push(bar.textContent);
                }).observe(document.body, { subtree: true, childList: true, characterData: true });
            });
            await page.getByRole('button', { name: 'SHA-1' }).click();
            await button(page, '计算').click();
            await button(page, '计算中…').waitFor({ state: 'detached' }).catch(() => undefined);
            await expect.poll(digests).toHaveLength(3);
            expect(await digests()).toEqual([
                createHash('md5').update(big).digest('hex'),
                createHash('sha256').update(big).digest('hex'),
                createHash('sha1').update(big).digest('hex'),
            ]);
            const progress = await page.evaluate(() => (window as { __progress?: string[] }).__progress!);
            expect(progress.at(-1)).toBe('进度 100%');
            expect(progress.some((text) => /^进度 (4[0-9]|8[0-9])%$/.test(text))).toBe(true);
            expect(await button(page, '计算').isEnabled()).toBe(true);
            expect(problems).toEqual([]);
            await page.close();
        });
    });

    // 2026-03-07 12:00 UTC: 20:00 in Shanghai, 07:00 in New York, the day before its clocks go forward.
    const INSTALLED_AT = Date.UTC(2026, 2, 7, 12);

    describe.each([
        { zone: 'Asia/Shanghai', batchUtc: '2023-11-14 22:13:20', nextRun: '2026-03-08 02:30:00' },
        // 02:30 does not exist in New York on 2026-03-08
        { zone: 'America/New_York', batchUtc: '2023-11-15 11:13:20', nextRun: '2026-03-09 02:30:00' },
    ])('the time tools in $zone', ({ zone, batchUtc, nextRun }) => {
        let browser: Chromium;
        let context: BrowserContext;

        beforeAll(async () => {
            browser = await launchChromium(undefined, { timezoneId: zone });
            context = browser.context;
            await context.clock.install({ time: INSTALLED_AT });
        });
        afterAll(async () => {
            await browser?.close();
        });

        it('reads local dates and runs cron in the zone, and copies the batch as TSV', async () => {
            const { page, problems } = await openBarPage(context, built.server.url, built.shellScript, {
                window: {},
                answers: SHELL,
            });
            await openToolsPanel(page);

            await openTool(page, '批量时间戳');
            await page.getByRole('radio', { name: '日期 → 时间戳' }).click();
            await button(page, '示例').click();
            await page.locator(`${TOOLS_PANEL} table[aria-label="转换结果"] td:text-is("${batchUtc}")`).waitFor();
            await button(page, '复制 TSV').click();
            await statusIs(page, '已复制');
            const [copied] = await callsOf(page, 'plugin:clipboard-manager|write_text');
            const millis = Date.parse(`${batchUtc.replace(' ', 'T')}Z`);
            expect(copied).toEqual({
                text: [
                    '原始值\t类型\t秒\t毫秒\tUTC\t本地(Asia/Shanghai)\tISO 8601',
                    `2023-11-15 06:13:20\t日期\t${millis / 1000}\t${millis}\t${batchUtc}\t${new Date(millis + 8 * 3_600_000).toISOString().slice(0, 19).replace('T', ' ')}\t${new Date(millis).toISOString()}`,
                ].join('\n'),
            });
            await backToList(page);

            await openTool(page, 'Cron 解析');
            await page.getByLabel('Cron 表达式').fill('30 2 * * *');
            await statusIs(page, `下次执行 ${nextRun}（本地时间）`);
            await backToList(page);

            await openTool(page, '日期加减');
            await page.getByLabel('日期', { exact: true }).fill('2026-03-07');
            await page.getByLabel('加减天数').fill('2');
            await statusIs(page, '2026-03-09');
            await backToList(page);

            await openTool(page, '工作日计算');
            await statusIs(page, '非工作日 · 周末');
            await backToList(page);
            expect(problems).toEqual([]);
            await page.close();
        });

        it('ticks the clocks and the timer with the page clock; a countdown holds at 00:00', async () => {
            const { page, problems } = await openBarPage(context, built.server.url, built.shellScript, {
                window: {},
                answers: SHELL,
            });
            await openToolsPanel(page);

            await openTool(page, '世界时钟');
            await page.clock.pauseAt(Date.UTC(2026, 2, 7, 13));
            const clocks = () => body(page).locator('li').allTextContents();
            await expect.poll(clocks).toEqual([
                '上海21:00:00',
                '东京22:00:00',
                '伦敦13:00:00',
                '纽约08:00:00',
                '洛杉矶05:00:00',
                'UTC13:00:00',
            ]);
            await page.clock.runFor(2000);
            await expect.poll(async () => (await clocks())[0]).toBe('上海21:00:02');
            await page.clock.resume();
            await backToList(page);

            await openTool(page, '时间戳转换');
            await page.clock.pauseAt(Date.UTC(2026, 2, 7, 14));
            await waitForText(page, `${TOOLS_PANEL} [data-testid="now-seconds"]`, String(Date.UTC(2026, 2, 7, 14) / 1000));
            await page.clock.runFor(1000);
            await waitForText(page, `${TOOLS_PANEL} [data-testid="now-seconds"]`, String(Date.UTC(2026, 2, 7, 14) / 1000 + 1));
            await page.clock.resume();
            await backToList(page);

            await openTool(page, '倒计时 / 计时器');
            await page.clock.pauseAt(Date.UTC(2026, 2, 7, 15));
            const timer = page.locator(`${TOOLS_PANEL} [role="timer"]`);
            await button(page, '开始').click();
            await page.clock.runFor(59_000);
            await expect.poll(() => timer.textContent()).toBe('00:01');
            await page.clock.runFor(10_000);
            await expect.poll(() => timer.textContent()).toBe('00:00');
            await button(page, '暂停').waitFor();
            await button(page, '换成计时').click();
            await button(page, '开始').click();
            await page.clock.runFor(3000);
            await expect.poll(() => timer.textContent()).toBe('00:03');
            await page.clock.resume();
            await backToList(page);
            expect(problems).toEqual([]);
            await page.close();
        });
    });
});
