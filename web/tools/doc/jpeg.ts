import { fail, ok, type ToolResult } from '../kit/types';

const isStartOfFrame = (m: number) =>
    (m >= 0xc0 && m <= 0xc3) || (m >= 0xc5 && m <= 0xc7) || (m >= 0xc9 && m <= 0xcb) || (m >= 0xcd && m <= 0xcf);

const u16 = (bytes: Uint8Array, at: number) => (bytes[at]! << 8) | bytes[at + 1]!;

/** Width and height from the first start-of-frame segment. */
export function jpegSize(bytes: Uint8Array): ToolResult<{ width: number; height: number }> {
    if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return fail('不是有效的 JPEG');
    let pos = 2;
    while (bytes.length - pos >= 10) {
        if (bytes[pos] !== 0xff) {
            pos += 1;
            continue;
        }
        const marker = bytes[pos + 1]!;
        // fill bytes before a marker
        if (marker === 0xff) {
            pos += 1;
            continue;
        }
        if (marker === 0xd8 || marker === 0xd9 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            pos += 2;
            continue;
        }
        const length = u16(bytes, pos + 2);
        if (isStartOfFrame(marker)) {
            const height = u16(bytes, pos + 5);
            const width = u16(bytes, pos + 7);
            return height > 0 && width > 0 ? ok({ width, height }) : fail('JPEG 尺寸无效');
        }
        if (length < 2) return fail('JPEG 段长度无效');
        pos += 2 + length;
    }
    return fail('无法读取 JPEG 尺寸');
}
