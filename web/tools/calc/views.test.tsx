import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Suspense } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { toolComponents } from '../registry';

const WRITE = 'plugin:clipboard-manager|write_text';

async function open(slug: string, initialInput?: string) {
    const Tool = toolComponents[slug];
    if (!Tool) throw new Error(`no component for ${slug}`);
    const { container } = render(
        <Suspense fallback={null}>
            <Tool layout="embedded" initialInput={initialInput} />
        </Suspense>,
    );
    await waitFor(() => expect(container.querySelector('[data-tool-frame]')).not.toBeNull(), { timeout: 5000 });
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
// Buttons and chips by their text: role queries over a whole tool are slow in jsdom.
const button = (name: string) => screen.getByText(name, { selector: 'button' }) as HTMLButtonElement;
const click = (name: string) => fireEvent.click(button(name));

describe('calculator, finance and health tools', () => {
    let shell: FakeShell;
    beforeEach(() => {
        shell = installFakeShell();
        vi.useFakeTimers({ toFake: ['Date'], now: new Date(2030, 0, 15) });
    });
    afterEach(() => {
        shell.uninstall();
        vi.useRealTimers();
    });

    it.each([
        ['calculator', '键盘数字和 +-*/，回车等于，退格删除，Esc 清空'],
        ['fraction', '最简分数：5/6'],
        ['gcd-lcm', '12 = 2^2 × 3'],
        ['stat-basic', '总体方差：4'],
        ['ohm', '请至少填写两个量'],
        ['unit-convert', '3.280839895'],
        ['data-size', '1.07374 GB'],
        ['angle', '200.000000 grad'],
        ['cooking', '汤匙 (tbsp)：32'],
        ['ratio', '份3（1）：166.67'],
        ['amount-cn', '壹仟贰佰叁拾肆元伍角陆分'],
        ['loan', '月供 4270.16，总利息 537259.04'],
        ['mortgage', '月供 4270.16，总利息 537259.04'],
        ['compound', '到期 13439.16，利息 3439.16'],
        ['saving', '本息合计：107,500.00 元'],
        ['income-tax', '累计应纳税额 150.00'],
        ['profit', '毛利率 20.00%，加成率 25.00%'],
        ['installment', '真实年化 (APR)：13.0342%'],
        ['tax-price', '不含税：10000.00 元'],
        ['discount', '实付：219.20 元 · 优惠：79.80 元（26.69%）'],
        ['cagr', '按 72 法则约 4.84 年翻倍'],
        ['bmi', 'BMI 22.5，正常'],
        ['body-fat', '体脂率约 13.7%'],
        ['bmr', 'BMR：1649 kcal/天'],
        ['tdee', 'TDEE：2556 kcal/天'],
        ['heart-rate', '燃脂（60–70%）：114–133 bpm'],
        ['water', '2.81 L / 天（2810 ml）'],
    ])('%s shows its defaults at once', async (slug, text) => {
        await open(slug);
        expect(screen.getByText(text)).toBeTruthy();
    });

    it.each([
        ['scientific', '2.0000000000000004'],
        ['percent', '25 是 100 的百分比：25%'],
    ])('%s computes on 计算', async (slug, text) => {
        await open(slug);
        expect(screen.queryByText(text)).toBeNull();
        click('计算');
        expect(screen.getByText(text)).toBeTruthy();
    });

    it('recomputes live and empties the result on a failure', async () => {
        await open('ohm');
        type('电压 V（伏特）', '12');
        type('电流 I（安培）', '2');
        expect(screen.getByText('电阻 R = 6.00 Ω')).toBeTruthy();
        type('电阻 R（欧姆）', '3');
        expect(screen.getByRole('alert').textContent).toBe('请只填写两个量，其余留空');
        expect(screen.queryByText('电阻 R = 6.00 Ω')).toBeNull();
    });

    it('shows a number field left empty as an error, not a made-up figure', async () => {
        await open('bmi');
        type('身高 cm', '');
        expect(screen.getByRole('alert').textContent).toBe('计算结果无效（可能除零）');
        expect(screen.queryByText(/^BMI /)).toBeNull();
    });

    it('titles the loan calculator by its slug', async () => {
        await open('mortgage');
        expect(screen.getByLabelText('房贷本金')).toBeTruthy();
        type('年数', '0');
        expect(screen.getByRole('alert').textContent).toBe('年数必须大于 0');
    });

    it('starts a tool with a non-empty initial input in its first field', async () => {
        await open('amount-cn', '1,000');
        expect(screen.getByText('壹仟元整')).toBeTruthy();
        click('清空');
        expect(screen.getByText('—')).toBeTruthy();
    });

    it('shows the fraction mixed form on request', async () => {
        await open('fraction');
        type('第一个分数的分子', '7');
        type('第二个分数的分子', '0');
        expect(screen.queryByText('带分数：3+1/2')).toBeNull();
        click('显示带分数');
        expect(screen.getByText('带分数：3+1/2')).toBeTruthy();
        expect(button('隐藏带分数')).toBeTruthy();
    });

    it('swaps units and takes the result as the value', async () => {
        await open('unit-convert');
        click('温度');
        type('数值', '100');
        expect(screen.getByLabelText('换算结果').textContent).toBe('212');
        click('交换单位');
        expect((screen.getByLabelText('数值') as HTMLInputElement).value).toBe('212');
        expect(screen.getByLabelText('换算结果').textContent).toBe('100');
    });

    it('asks for the hip only of women', async () => {
        await open('body-fat');
        expect(screen.queryByLabelText('臀围 cm')).toBeNull();
        click('男，点此切换');
        expect(screen.getByLabelText('臀围 cm')).toBeTruthy();
        expect(screen.getByText('体脂率约 23.0%')).toBeTruthy();
    });

    it('lists the saving schedule on request', async () => {
        await open('saving');
        type('期限', '1.5');
        click('复利·按年');
        click('每期利息明细');
        const rows = screen.getByRole('table', { name: '每期利息明细' }).querySelectorAll('tbody tr');
        expect([...rows].map((row) => row.textContent)).toEqual(['12,500.00102,500.00', '21,273.34103,773.34']);
        click('收起明细');
        expect(screen.queryByRole('table')).toBeNull();
    });

    it('takes the BMR directly in tdee', async () => {
        await open('tdee');
        click('直接填 BMR');
        type('BMR（kcal/天）', '2000');
        click('久坐 1.2');
        expect(screen.getByText('TDEE：2400 kcal/天')).toBeTruthy();
        type('BMR（kcal/天）', '');
        expect(screen.getByRole('alert').textContent).toBe('请输入有效的 BMR');
    });

    it.each([
        ['cagr', '复制结论', '总收益 100.00%，年化(CAGR) 14.87%，按 72 法则约 4.84 年翻倍'],
        ['saving', '复制本息合计', '107,500.00'],
        ['amount-cn', '复制', '壹仟贰佰叁拾肆元伍角陆分'],
        ['heart-rate', '复制结论', '最大心率 190 bpm（百分比法）；热身 95–114；燃脂 114–133；有氧 133–152；无氧 152–171；极限 171–190'],
        ['gcd-lcm', '复制结论', 'GCD = 6，LCM = 36'],
    ])('%s: %s copies the exact text and says 已复制', async (slug, button, text) => {
        shell.answer(WRITE, null);
        await open(slug);
        await act(async () => click(button));
        expect(shell.calls).toEqual([{ cmd: WRITE, args: { text } }]);
        expect(screen.getByRole('status').textContent).toBe('已复制');
    });

    it('says 复制失败 when the clipboard refuses, and copies a data-size row', async () => {
        shell.reject(WRITE, 'no clipboard');
        await open('data-size');
        const row = screen.getByText('1.07374 GB').closest('tr')!;
        await act(async () => fireEvent.click(row.querySelector('button')!));
        expect(shell.calls).toEqual([{ cmd: WRITE, args: { text: '1.07374 GB' } }]);
        expect(screen.getByRole('status').textContent).toBe('复制失败');
    });

    it('does not offer a copy while the result failed', async () => {
        await open('water');
        type('体重（kg）', '0');
        expect(screen.getByRole('alert').textContent).toBe('体重必须大于 0');
        expect(button('复制结论').disabled).toBe(true);
    });
});
