// The crc32 tool: CRC-32/ISO-HDLC over UTF-8 bytes, as hex and decimal.
import { crc32 } from '../kit/crc32';
import { utf8Bytes } from '../kit/text';

export const CRC_SAMPLE = '123456789';

export interface CrcView {
    /** What the tool shows. */
    lines: string[];
    /** What "复制" copies. */
    copy: string;
}

export function crcHex(value: number, upper: boolean): string {
    const hex = value.toString(16).padStart(8, '0');
    return upper ? hex.toUpperCase() : hex;
}

/** The whole text's CRC, and with `perLine` each line's first ("L1: …"). */
export function describeCrc(text: string, upper: boolean, perLine: boolean): CrcView {
    const whole = crc32(utf8Bytes(text));
    const hex = crcHex(whole, upper);
    if (!perLine) {
        const lines = [`十六进制：${hex}`, `十进制：${whole}`];
        return { lines, copy: `${hex}\n${whole}` };
    }
    const lineCrcs = text.split(/\r?\n/).map((line, i) => `L${i + 1}: ${crcHex(crc32(utf8Bytes(line)), upper)}`);
    return {
        lines: [...lineCrcs, `整体: ${hex}（十进制 ${whole}）`],
        copy: [...lineCrcs, `整体: ${hex}`].join('\n'),
    };
}
