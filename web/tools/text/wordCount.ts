import { codePointLength, splitLines, utf8Bytes } from '../kit/text';

export interface WordCountRow {
    label: string;
    value: number;
}

const CJK = /[\u3400-\u9FFF\uF900-\uFAFF]/gu;
const WORDISH = /[\p{Script=Latin}0-9\u3400-\u9FFF]/u;

/** The seven counts, in display order; all zero for an empty text. */
export function countText(text: string): WordCountRow[] {
    const empty = text === '';
    const lines = empty ? [] : splitLines(text);
    const trimmed = text.trim();
    const words = trimmed === '' ? 0 : trimmed.split(/\s+/).filter((piece) => WORDISH.test(piece)).length;
    return [
        { label: '字符（含空白）', value: codePointLength(text) },
        { label: '字符（不含空白）', value: codePointLength(text.replace(/\s/g, '')) },
        { label: '中日韩字符', value: text.match(CJK)?.length ?? 0 },
        { label: '词数', value: words },
        { label: '行数', value: lines.length },
        { label: '非空行', value: lines.filter((line) => line.trim() !== '').length },
        { label: 'UTF-8 字节', value: utf8Bytes(text).length },
    ];
}

export function countsAsText(rows: readonly WordCountRow[]): string {
    return rows.map((row) => `${row.label}: ${row.value}`).join('\n');
}
