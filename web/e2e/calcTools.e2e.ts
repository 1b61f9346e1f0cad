import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { BAR_BACKGROUND, callsOf, isCatalogRequest, openBarPage } from './support/barPage';
import { useBuiltPage } from './support/builtPage';
import { backToList, openTool, openToolsPanel, TOOLS_PANEL } from './support/toolsPage';

const WRITE = 'plugin:clipboard-manager|write_text';
const CLIPBOARD = {
    'plugin:clipboard-manager|read_text': null,
    [WRITE]: null,
    get_memos: { items: [], hasMore: false },
};
const ALLOWED_COMMANDS = new Set(['plugin:clipboard-manager|read_text', WRITE, ...BAR_BACKGROUND]);

const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });
const press = (page: Page, name: string) => page.getByRole('button', { name, exact: true }).click();
// A choice list's name also holds its options' texts, so it is matched by its start.
const choose = (page: Page, label: string, option: string) =>
    page.locator('select').and(page.getByLabel(label)).selectOption({ label: option });
const chip = (page: Page, name: string) => page.getByRole('radio', { name, exact: true }).click();

// Waits until a result line, table cell, error line or display of the open tool reads exactly `text`.
const showing = (page: Page, text: string) =>
    page.waitForFunction(
        ([panel, expected]) =>
            Array.from(
                document.querySelectorAll(
                    `${panel} [data-tool-result], ${panel} [data-tool-result] *, ${panel} [role="alert"], ${panel} td, ${panel} output`,
                ),
            ).some((el) => el.textContent === expected),
        [TOOLS_PANEL, text] as const,
        { timeout: 5000 },
    );

// Each tool by its name as the search finds it, the sample it is fed and the line it must show.
const TOOL_RUNS: { slug: string; name: string; run(page: Page): Promise<void> }[] = [
    {
        slug: 'unit-convert',
        name: '单位换算',
        async run(page) {
            await chip(page, '温度');
            await field(page, '数值').fill('100');
            await showing(page, '212');
        },
    },
    {
        slug: 'percent',
        name: '百分比计算',
        async run(page) {
            await chip(page, '涨跌幅');
            await field(page, '原值').fill('80');
            await field(page, '新值').fill('100');
            await press(page, '计算');
            await showing(page, '从 80 到 100 的涨跌幅：25%');
        },
    },
    {
        slug: 'amount-cn',
        name: '金额大写',
        async run(page) {
            await field(page, '金额，如 1234.56').fill('9999999999999999.99');
            await showing(page, '玖仟玖佰玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分');
        },
    },
    {
        slug: 'loan',
        name: '贷款计算',
        async run(page) {
            await field(page, '贷款本金').fill('120000');
            await field(page, '年利率 %').fill('0');
            await field(page, '年数').fill('1');
            await showing(page, '月供 10000.00，总利息 0.00');
        },
    },
    {
        slug: 'compound',
        name: '复利计算',
        async run(page) {
            await field(page, '年利率 %').fill('12');
            await field(page, '年数').fill('1');
            await field(page, '每年计息次数').fill('12');
            await showing(page, '到期 11268.25，利息 1268.25');
        },
    },
    {
        slug: 'mortgage',
        name: '房贷计算',
        async run(page) {
            await showing(page, '月供 4270.16，总利息 537259.04');
            await field(page, '年数').fill('0');
            await showing(page, '年数必须大于 0');
        },
    },
    {
        slug: 'income-tax',
        name: '个税计算',
        async run(page) {
            await field(page, '本月第几个月').fill('12');
            await showing(page, '累计应纳税额 3480.00');
        },
    },
    {
        slug: 'profit',
        name: '利润率',
        async run(page) {
            await field(page, '成本').fill('120');
            await showing(page, '毛利率 -20.00%，加成率 -16.67%');
        },
    },
    {
        slug: 'bmi',
        name: 'BMI',
        async run(page) {
            await field(page, '身高 cm').fill('100');
            await field(page, '体重 kg').fill('24');
            await showing(page, 'BMI 24.0，超重');
        },
    },
    {
        slug: 'body-fat',
        name: '体脂率',
        async run(page) {
            await field(page, '颈围 cm').fill('80');
            await showing(page, '围度填得不合理');
        },
    },
    {
        slug: 'calculator',
        name: '普通计算器',
        async run(page) {
            // The keys go to the page once the tool's body is drawn.
            await showing(page, '0');
            for (const key of ['2', '+', '3', '*', '4', 'Enter']) await page.keyboard.press(key);
            await showing(page, '20');
            await press(page, '÷');
            await press(page, '0');
            await press(page, '=');
            await showing(page, '不能除以 0');
        },
    },
    {
        slug: 'scientific',
        name: '科学计算器',
        async run(page) {
            await field(page, '算式').fill('2^3^2');
            await press(page, '计算');
            await showing(page, '512');
        },
    },
    {
        slug: 'data-size',
        name: '数据存储换算',
        async run(page) {
            await showing(page, '1.07374 GB');
            await showing(page, '8.58993 Gbit');
        },
    },
    {
        slug: 'saving',
        name: '存款利息',
        async run(page) {
            await chip(page, '复利·按年');
            await field(page, '期限').fill('1.5');
            await showing(page, '本息合计：103,773.34 元');
        },
    },
    {
        slug: 'installment',
        name: '分期真实利率',
        async run(page) {
            await field(page, '期数（月）').fill('360');
            await field(page, '每期费率（%）').fill('0.3');
            await showing(page, '真实年化 (APR)：5.6586%');
        },
    },
    {
        slug: 'bmr',
        name: '基础代谢',
        async run(page) {
            await field(page, '年龄（岁）').fill('8');
            await showing(page, 'BMR：1759 kcal/天');
        },
    },
    {
        slug: 'tdee',
        name: '每日热量',
        async run(page) {
            await chip(page, '直接填 BMR');
            await showing(page, 'TDEE：2556 kcal/天');
        },
    },
    {
        slug: 'tax-price',
        name: '含税不含税',
        async run(page) {
            await showing(page, '税额：1300.00 元');
        },
    },
    {
        slug: 'discount',
        name: '折扣与凑单',
        async run(page) {
            await field(page, '原价（元）').fill('150');
            await showing(page, '还差 50 元可减 20 元');
        },
    },
    {
        slug: 'cagr',
        name: '年化收益率',
        async run(page) {
            await showing(page, 'CAGR：14.87%');
        },
    },
    {
        slug: 'heart-rate',
        name: '心率区间',
        async run(page) {
            await field(page, '静息心率（可选）').fill('60');
            await showing(page, '燃脂（60–70%）：138–151 bpm');
        },
    },
    {
        slug: 'water',
        name: '饮水量',
        async run(page) {
            await chip(page, '炎热');
            await showing(page, '3.31 L / 天（3310 ml）');
        },
    },
    {
        slug: 'fraction',
        name: '分数计算',
        async run(page) {
            await chip(page, '×');
            await field(page, '第一个分数的分子').fill('2');
            await field(page, '第一个分数的分母').fill('4');
            await field(page, '第二个分数的分子').fill('2');
            await field(page, '第二个分数的分母').fill('1');
            await showing(page, '最简分数：1');
        },
    },
    {
        slug: 'gcd-lcm',
        name: '公约数公倍数',
        async run(page) {
            await field(page, '正整数（2–10 个，逗号或空格分隔）').fill('9007199254740881, 12');
            await showing(page, '最小公倍数超出安全整数范围，无法精确显示');
            await showing(page, '9007199254740881 = 9007199254740881');
        },
    },
    {
        slug: 'stat-basic',
        name: '统计量',
        async run(page) {
            await chip(page, '样本');
            await showing(page, '样本方差：4.5714');
        },
    },
    {
        slug: 'ratio',
        name: '比例分配',
        async run(page) {
            await field(page, '总额').fill('100');
            await field(page, '比例（如 3:2:1，或每行「名称 权重」）').fill('1:1:1');
            await showing(page, '份1（1）：33.34');
        },
    },
    {
        slug: 'angle',
        name: '角度弧度换算',
        async run(page) {
            await field(page, '数值').fill('1');
            await choose(page, '单位', '弧度 (rad)');
            await showing(page, '57.295780 °');
        },
    },
    {
        slug: 'cooking',
        name: '烹饪单位换算',
        async run(page) {
            await choose(page, '单位', '磅 (lb)');
            await field(page, '数值').fill('1');
            await showing(page, '盎司 (oz)：16');
        },
    },
    {
        slug: 'ohm',
        name: '欧姆定律',
        async run(page) {
            await field(page, '电压 V（伏特）').fill('12');
            await field(page, '电阻 R（欧姆）').fill('0');
            await showing(page, '电阻为 0，无法求电流');
            await field(page, '电阻 R（欧姆）').fill('4');
            await showing(page, '电流 I = 3.00 A');
        },
    },
];

// "复制…" sends exactly the tool's text to the clipboard service.
const COPY_RUNS: { name: string; button: string; text: string; prepare?(page: Page): Promise<void> }[] = [
    { name: '公约数公倍数', button: '复制结论', text: 'GCD = 6，LCM = 36' },
    {
        name: '分期真实利率',
        button: '复制结论',
        text:
            '每期还款 1072.00 元，总手续费 864.00 元，总还款 12864.00 元；' +
            '真实月利率 1.0862%，真实年化(APR) 13.0342%，有效年利率 13.8418%',
    },
    { name: '金额大写', button: '复制', text: '壹仟贰佰叁拾肆元伍角陆分' },
    { name: '存款利息', button: '复制本息合计', text: '107,500.00' },
    {
        name: '欧姆定律',
        button: '复制结果',
        text: '电压 V = 12.00 V\n电流 I = 2.00 A\n电阻 R = 6.00 Ω\n功率 P = 24.00 W',
        async prepare(page) {
            await field(page, '电压 V（伏特）').fill('12');
            await field(page, '电流 I（安培）').fill('2');
        },
    },
];

describe('calculator, finance and health tools in Chromium', () => {
    const built = useBuiltPage();

    async function open() {
        // The fake window lets the panel grow to its size, so the tools are on screen.
        const { page, problems } = await openBarPage(built.browser.context, built.server.url, built.shellScript, {
            window: {},
            answers: CLIPBOARD,
        });
        const origin = new URL(built.server.url).origin;
        const outside: string[] = [];
        await page.route('**/*', (route) => {
            const url = route.request().url();
            if (new URL(url).origin === origin || isCatalogRequest(url)) return route.fallback();
            outside.push(url);
            return route.abort();
        });
        await openToolsPanel(page);
        const before = await page.evaluate(() => window.__fakeShell!.calls.length);
        const toolCommands = () =>
            page.evaluate((from) => window.__fakeShell!.calls.slice(from).map((c) => c.cmd), before);
        return { page, problems, outside, toolCommands };
    }

    it('has a run for each of the 29 tools', () => {
        expect(new Set(TOOL_RUNS.map((r) => r.slug)).size).toBe(29);
    });

    // A third of the tools per page, so a slow runner stays within the time of one test.
    it.each([0, 1, 2])('opens tools by search, feeds each a sample and sees its result (part %i)', async (part) => {
        const { page, problems, outside, toolCommands } = await open();
        const size = Math.ceil(TOOL_RUNS.length / 3);
        for (const tool of TOOL_RUNS.slice(part * size, (part + 1) * size)) {
            await openTool(page, tool.name);
            await tool.run(page).catch((error: unknown) => {
                throw new Error(`${tool.slug}: ${String(error)}`);
            });
            await backToList(page);
        }
        expect((await toolCommands()).filter((cmd) => !ALLOWED_COMMANDS.has(cmd))).toEqual([]);
        expect(outside).toEqual([]);
        expect(problems).toEqual([]);
        await page.close();
    });

    it('copies the exact texts through the clipboard service', async () => {
        const { page, problems, outside, toolCommands } = await open();
        for (const copy of COPY_RUNS) {
            await openTool(page, copy.name);
            await copy.prepare?.(page);
            await press(page, copy.button);
            await page.waitForSelector(`${TOOLS_PANEL} [role="status"]:text-is("已复制")`);
            await backToList(page);
        }
        expect((await callsOf(page, WRITE)).map((args) => args.text)).toEqual(COPY_RUNS.map((c) => c.text));
        expect((await toolCommands()).filter((cmd) => !ALLOWED_COMMANDS.has(cmd))).toEqual([]);
        expect(outside).toEqual([]);
        expect(problems).toEqual([]);
        await page.close();
    });
});
