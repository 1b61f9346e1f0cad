import { createHash, createHmac } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { crc32 } from '../kit/crc32';
import { utf8Bytes } from '../kit/text';
import {
    convertRadix,
    decodeHtmlEntities,
    decodeUnicodeEscapes,
    encodeHtmlEntities,
    encodeUnicodeEscapes,
    HTML_ENTITY_SAMPLE,
    morseToText,
    textToMorse,
} from './codecs';
import { CRC_SAMPLE, describeCrc } from './crc32';
import { digestText, hmacSha256, randomUuid, uuidFromBytes } from './digest';
import {
    fileHashRefusal,
    fileHashWarning,
    hashFile,
    md5OfFile,
    readErrorText,
    type HashableFile,
} from './fileHash';
import { candidateTitle, garbleScore, mojibakeBytes, repairGarble } from './garble';

describe('morse', () => {
    it.each([
        ['SOS', '... --- ...'],
        ['sos sos', '... --- ... / ... --- ...'],
        ['a1!', '.- .----'],
        ['', ''],
    ])('writes %j as %j', (text, code) => {
        expect(textToMorse(text)).toBe(code);
    });

    it.each([
        ['... --- ...', 'SOS'],
        ['  .-   /  -...\n', 'A B'],
        ['.- ..--..', 'A?'],
        ['', '?'],
    ])('reads %j as %j', (code, text) => {
        expect(morseToText(code)).toBe(text);
    });
});

describe('radix', () => {
    it.each([
        ['ff', 16, 2, '11111111'],
        ['0x1A', 16, 10, '26'],
        ['12abc', 10, 16, 'C'],
        [' -255 ', 10, 16, '-FF'],
        ['0x10', 0, 10, '16'],
        ['z', 36, 10, '35'],
        ['255', 10, 36.9, '73'],
        // every digit counts, past 2^53 as well
        ['ffffffffffffffff', 16, 10, '18446744073709551615'],
        ['-0xFFFFFFFFFFFFFFFFFFFF', 16, 36, '-5GV2RMA270X9HHJ3'],
        ['18446744073709551615', 10, 16, 'FFFFFFFFFFFFFFFF'],
        ['9007199254740993', 0, 10, '9007199254740993'],
        ['1'.repeat(70), 2, 16, '3F' + 'F'.repeat(16)],
        ['zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz', 36, 36, 'Z'.repeat(30)],
        ['+0x10', 0, 10, '16'],
        ['0x10', 10, 16, '0'],
        ['-0', 10, 10, '0'],
        [`${'1'.repeat(1000)}!${'1'.repeat(5000)}`, 10, 10, '1'.repeat(1000)],
    ])('%j from base %d to %d is %j', (text, from, to, output) => {
        expect(convertRadix(text, from, to)).toEqual({ ok: true, output });
    });

    it.each([
        ['2', 2, 10, '这个数在当前进制里不成立'],
        ['', 10, 16, '这个数在当前进制里不成立'],
        ['10', 37, 16, '这个数在当前进制里不成立'],
        ['10', 1, 16, '这个数在当前进制里不成立'],
        ['10', 10, 1, '进制要在 2 到 36'],
        ['10', 10, 37, '进制要在 2 到 36'],
        ['0x', 16, 10, '这个数在当前进制里不成立'],
        ['9'.repeat(1001), 10, 16, '数字最多 1000 位'],
        // only Latin letters are digits, whatever they lower-case to
        ['\u0130', 36, 10, '这个数在当前进制里不成立'],
        ['\u212A', 36, 10, '这个数在当前进制里不成立'],
    ])('%j from base %d to %d fails with %j', (text, from, to, error) => {
        expect(convertRadix(text, from, to)).toEqual({ ok: false, error });
    });
});

describe('html entities', () => {
    it('encodes the markup characters, and non-ASCII only when asked', () => {
        expect(encodeHtmlEntities(HTML_ENTITY_SAMPLE, false)).toBe('&lt;div class=&quot;a&quot;&gt;中 &amp; 文&lt;/div&gt;');
        expect(encodeHtmlEntities("中'😀", true)).toBe('&#20013;&apos;&#128512;');
    });

    it.each([
        ['&#x1F600;', '😀'],
        ['&#65;&#x42;&amp;lt;', 'AB&lt;'],
        ['&#1114112;', '&#1114112;'],
        ['&#X41;', '&#X41;'],
        ['&unknown;', '&unknown;'],
        ['&copy; &hellip; &yen; &iquest;', '© … ¥ ¿'],
        ['&amp', '&amp'],
        ['a & b', 'a & b'],
    ])('decodes %j as %j', (text, decoded) => {
        expect(decodeHtmlEntities(text)).toBe(decoded);
    });
});

describe('unicode escapes', () => {
    it('writes non-ASCII (or everything) as \\uXXXX, surrogate pairs above U+FFFF', () => {
        expect(encodeUnicodeEscapes('中文😀', false)).toBe('\\u4e2d\\u6587\\ud83d\\ude00');
        expect(encodeUnicodeEscapes('a中', false)).toBe('a\\u4e2d');
        expect(encodeUnicodeEscapes('a~', true)).toBe('\\u0061\\u007e');
    });

    it.each([
        ['\\u4e2d\\u6587\\ud83d\\ude00', '中文😀'],
        ['\\u{1F600}x', '😀x'],
        ['\\u{110000}', '\\u{110000}'],
        ['\\u12 \\uZZZZ \\', '\\u12 \\uZZZZ \\'],
        ['\\U4E2D', '\\U4E2D'],
    ])('decodes %j as %j', (text, decoded) => {
        expect(decodeUnicodeEscapes(text)).toBe(decoded);
    });
});

describe('garble', () => {
    it('turns windows-1252 characters back into their bytes, other units into their low 8 bits', () => {
        expect([...mojibakeBytes('€Ÿ–ä\u0096中')]).toEqual([0x80, 0x9f, 0x96, 0xe4, 0x96, 0x2d]);
    });

    const misread = (text: string, writtenAs: string, readAs: string) => {
        const bytes = new TextEncoder().encode(text);
        const written = writtenAs === 'utf-8' ? bytes : Uint8Array.from([0xd6, 0xd0, 0xce, 0xc4, 0xc2, 0xd2, 0xc2, 0xeb]);
        return readAs === 'latin1' ? String.fromCharCode(...written) : new TextDecoder(readAs).decode(written);
    };

    it('repairs UTF-8 read as windows-1252 or as Latin-1, and GBK read as Latin-1', () => {
        // the tool's own placeholder: "–" is windows-1252's 0x96
        expect(repairGarble('ä¸æ–‡').candidates.some((c) => c.text.includes('文'))).toBe(true);
        const cp1252 = 'ä¸\u00adæ–‡ä¹±ç\u00a0\u0081';
        const utf8 = repairGarble(cp1252);
        expect(utf8.reliable).toBe(true);
        expect(utf8.candidates[0]).toEqual({ encoding: 'utf-8', text: '中文乱码', score: 100 });

        expect(repairGarble(misread('中文乱码', 'utf-8', 'latin1')).candidates[0]!.text).toBe('中文乱码');

        const gbk = repairGarble(misread('中文乱码', 'gbk', 'latin1'));
        expect(gbk.reliable).toBe(true);
        // gbk and gb18030 decode alike, so only the first is listed
        expect(gbk.candidates.map((c) => c.encoding)).toEqual(['gbk', 'big5', 'utf-8']);
        expect(gbk.candidates[0]!.text).toBe('中文乱码');
        expect(candidateTitle(gbk.candidates[0]!)).toBe('gbk · 分数 100.0');
    });

    it('cannot reliably repair text that is already Chinese', () => {
        const repaired = repairGarble('中文');
        expect(repaired.reliable).toBe(false);
        expect(repaired.candidates.every((c) => c.text !== '中文')).toBe(true);
    });

    it('keeps the decoder order for equal scores', () => {
        expect(repairGarble('abc').candidates.map((c) => [c.encoding, c.score])).toEqual([['utf-8', 0]]);
    });

    it.each([
        ['', -1_000_000_000],
        ['中文ab', 50],
        ['中中中\uFFFD', 55],
        ['中\uFFFD', -20],
        ['\uFFFD\uFFFDa', -90],
        ['㐀豈a', 66.66666666666667],
    ])('scores %j as %d', (text, score) => {
        expect(garbleScore(text)).toBeCloseTo(score, 10);
    });
});

describe('digests', () => {
    // RFC 1321 test suite
    it.each([
        ['', 'd41d8cd98f00b204e9800998ecf8427e'],
        ['a', '0cc175b9c0f1b6a831c399e269772661'],
        ['abc', '900150983cd24fb0d6963f7d28e17f72'],
        ['message digest', 'f96b697d7cb7938d525a2f31aaf161d0'],
        ['abcdefghijklmnopqrstuvwxyz', 'c3fcd3d76192e4007dfb496cca67e13b'],
        ['ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789', 'd174ab98d277d9f5a5611c2c9f419d9f'],
        ['1234567890'.repeat(8), '57edf4a22be3c955ac49da2e2107b67a'],
    ])('md5 of %j', async (text, hex) => {
        await expect(digestText('md5', text)).resolves.toBe(hex);
    });

    // FIPS 180-4 examples: "abc" and the 448-bit message
    const MSG = 'abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq';
    it.each([
        ['sha-1', 'abc', 'a9993e364706816aba3e25717850c26c9cd0d89d'],
        ['sha-1', MSG, '84983e441c3bd26ebaae4aa1f95129e5e54670f1'],
        ['sha-256', 'abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
        ['sha-256', MSG, '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
        [
            'sha-384',
            'abc',
            'cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7',
        ],
        [
            'sha-512',
            'abc',
            'ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f',
        ],
    ] as const)('%s of %j', async (algorithm, text, hex) => {
        await expect(digestText(algorithm, text)).resolves.toBe(hex);
    });

    it('digests the text as typed, as UTF-8', async () => {
        const text = ' 中文\n';
        await expect(digestText('sha-256', text)).resolves.toBe(createHash('sha256').update(text, 'utf8').digest('hex'));
    });

    // RFC 4231 test cases 1 and 2 (the others use keys or data that are not UTF-8 text)
    it.each([
        ['\x0b'.repeat(20), 'Hi There', 'b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7'],
        ['Jefe', 'what do ya want for nothing?', '5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843'],
    ])('HMAC-SHA-256 under %j', async (key, text, hex) => {
        await expect(hmacSha256(key, text)).resolves.toBe(hex);
    });

    it('signs with an empty key as HMAC pads it: 64 zero bytes', async () => {
        await expect(hmacSha256('', '')).resolves.toBe('b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad');
        await expect(hmacSha256('', 'hello')).resolves.toBe(createHmac('sha256', '').update('hello').digest('hex'));
        await expect(hmacSha256('密钥', '文本')).resolves.toBe(createHmac('sha256', '密钥').update('文本').digest('hex'));
    });

    it('makes version 4 UUIDs from 16 random bytes', () => {
        expect(uuidFromBytes(new Uint8Array(16).fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
        expect(uuidFromBytes(new Uint8Array(16))).toBe('00000000-0000-4000-8000-000000000000');
        expect(randomUuid()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    });
});

describe('crc32', () => {
    it('has the check value of CRC-32/ISO-HDLC', () => {
        expect(crc32(utf8Bytes(CRC_SAMPLE)).toString(16)).toBe('cbf43926');
        expect(crc32(utf8Bytes(''))).toBe(0);
    });

    it('shows hex and decimal, or every line with the whole text after them', () => {
        expect(describeCrc('', true, false)).toEqual({ lines: ['十六进制：00000000', '十进制：0'], copy: '00000000\n0' });
        expect(describeCrc(CRC_SAMPLE, false, false).copy).toBe('cbf43926\n3421780262');
        expect(describeCrc('a\r\nb', true, true)).toEqual({
            lines: ['L1: E8B7BE43', 'L2: 71BEEFF9', `整体: ${crc32(utf8Bytes('a\r\nb')).toString(16).toUpperCase()}（十进制 ${crc32(utf8Bytes('a\r\nb'))}）`],
            copy: `L1: E8B7BE43\nL2: 71BEEFF9\n整体: ${crc32(utf8Bytes('a\r\nb')).toString(16).toUpperCase()}`,
        });
    });
});

/** A file over bytes that counts its reads; `failAt` makes the read of that offset fail. */
function bytesFile(bytes: Uint8Array, failAt?: number): HashableFile & { reads: string[] } {
    const reads: string[] = [];
    const read = (start: number, end: number) => {
        reads.push(`${start}-${end}`);
        if (failAt !== undefined && start <= failAt && failAt < Math.max(end, start + 1)) {
            return Promise.reject(new DOMException('The requested file could not be read', 'NotReadableError'));
        }
        return Promise.resolve(bytes.slice(start, end).buffer);
    };
    return {
        size: bytes.length,
        reads,
        slice: (start, end) => ({ arrayBuffer: () => read(start, end) }),
        arrayBuffer: () => read(0, bytes.length),
    };
}

describe('file hash', () => {
    it('streams MD5 in slices, reporting progress after each', async () => {
        const bytes = new Uint8Array(10).map((_, i) => i);
        const file = bytesFile(bytes);
        const progress: number[] = [];
        await expect(md5OfFile(file, (p) => progress.push(p), 4)).resolves.toBe(
            createHash('md5').update(bytes).digest('hex'),
        );
        expect(file.reads).toEqual(['0-4', '4-8', '8-10']);
        expect(progress).toEqual([0.4, 0.8, 1]);
    });

    it('gives the MD5 of nothing for an empty file, with full progress', async () => {
        const progress: number[] = [];
        await expect(md5OfFile(bytesFile(new Uint8Array()), (p) => progress.push(p))).resolves.toBe(
            'd41d8cd98f00b204e9800998ecf8427e',
        );
        expect(progress).toEqual([1]);
    });

    it('lists results in the order of the selection and reads the file once for the SHA digests', async () => {
        const bytes = utf8Bytes('abc');
        const file = bytesFile(bytes);
        let clock = 0;
        const results = await hashFile(file, ['SHA-256', 'MD5', 'SHA-1'], () => undefined, () => (clock += 2.4));
        expect(results).toEqual([
            { algorithm: 'SHA-256', hex: 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad', ms: 2 },
            { algorithm: 'MD5', hex: '900150983cd24fb0d6963f7d28e17f72', ms: 2 },
            { algorithm: 'SHA-1', hex: 'a9993e364706816aba3e25717850c26c9cd0d89d', ms: 2 },
        ]);
        expect(file.reads).toEqual(['0-3', '0-3']);
    });

    it("rejects with the reader's own error", async () => {
        const file = bytesFile(new Uint8Array(10), 8);
        const failure = await md5OfFile(file, () => undefined, 4).catch((error: unknown) => error);
        expect(readErrorText(failure)).toBe('The requested file could not be read');
        expect(readErrorText('')).toBe('文件读取失败');
    });

    it('refuses without a file, an algorithm, or above 512 MB, and warns above 256 MB for SHA', () => {
        const MB = 1024 * 1024;
        expect(fileHashRefusal(null, ['MD5'])).toBe('请先选择文件');
        expect(fileHashRefusal({ size: 1 }, [])).toBe('请至少选择一种算法');
        expect(fileHashRefusal({ size: 512 * MB + 1 }, ['MD5'])).toBe('文件超过 512MB，请缩小后再算');
        expect(fileHashRefusal({ size: 512 * MB }, ['MD5'])).toBeNull();
        expect(fileHashWarning(256 * MB + 1, ['MD5', 'SHA-1'])).toBe('大文件建议只算 MD5');
        expect(fileHashWarning(256 * MB + 1, ['MD5'])).toBe('');
        expect(fileHashWarning(256 * MB, ['SHA-512'])).toBe('');
    });
});
