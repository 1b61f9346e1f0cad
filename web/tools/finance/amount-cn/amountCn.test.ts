// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { AMOUNT_CN_DEFAULT, amountToChinese } from './amountCn';

const capital = (text: string) => {
    const result = amountToChinese(text);
    return result.ok ? result.output : result.error;
};

describe('amountToChinese', () => {
    it.each([
        [AMOUNT_CN_DEFAULT, '壹仟贰佰叁拾肆元伍角陆分'],
        ['100000001', '壹亿零壹元整'],
        ['10000', '壹万元整'],
        ['1010', '壹仟零壹拾元整'],
        ['0.05', '零元零伍分'],
        ['-2', '负贰元整'],
        ['1,000', '壹仟元整'],
        [' 1,234,567.8 ', '壹佰贰拾叁万肆仟伍佰陆拾柒元捌角'],
        ['0', '零元整'],
        ['+7.', '柒元整'],
        ['.5', '零元伍角'],
        ['100100', '壹拾万零壹佰元整'],
        ['10001000', '壹仟万壹仟元整'],
        ['100000000000', '壹仟亿元整'],
        ['1000000000000', '壹兆元整'],
        ['1000100010001000', '壹仟兆壹仟亿壹仟万壹仟元整'],
        ['20000301', '贰仟万零叁佰零壹元整'],
    ])('%j → %s', (text, output) => {
        expect(capital(text)).toBe(output);
    });

    it('keeps every fen of amounts just below 10^16', () => {
        expect(capital('9999999999999999.99')).toBe('玖仟玖佰玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分');
        expect(capital('9007199254740993.01')).toBe('玖仟零柒兆壹仟玖佰玖拾贰亿伍仟肆佰柒拾肆万零玖佰玖拾叁元零壹分');
        expect(capital('123456789012.34')).toBe('壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分');
    });

    it('rounds half up on the typed digits', () => {
        expect(capital('1.005')).toBe('壹元零壹分');
        expect(capital('1.004999')).toBe('壹元整');
        expect(capital('0.995')).toBe('壹元整');
        expect(capital('-0.004')).toBe('零元整');
        expect(capital('-0.005')).toBe('负零元零壹分');
        expect(capital('-0')).toBe('零元整');
    });

    it('reads other number forms through the double', () => {
        expect(capital('1e3')).toBe('壹仟元整');
        expect(capital('0x10')).toBe('壹拾陆元整');
        expect(capital('-1.5e-3')).toBe('零元整');
    });

    it.each([
        ['', ''],
        ['  ', ''],
        ['1.2.3', '请输入有效金额'],
        ['壹佰', '请输入有效金额'],
        ['10000000000000000', '金额过大'],
        ['-10000000000000000', '金额过大'],
        ['9999999999999999.995', '金额过大'],
        ['1e16', '金额过大'],
        ['Infinity', '金额过大'],
    ])('%j → %j', (text, message) => {
        expect(capital(text)).toBe(message);
    });
});
