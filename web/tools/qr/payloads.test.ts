import { describe, expect, it } from 'vitest';
import { encodeRefusal, extensionForType, MAX_BASE64_TEXT, parseBase64Image } from '../image/dataUrl';
import { buildVcard, EMPTY_VCARD, wifiPayload, type WifiInput } from './payloads';

const wifi = (patch: Partial<WifiInput>) =>
    wifiPayload({ ssid: 'Home', password: '12345678', security: 'WPA', hidden: false, ...patch });

describe('Wi-Fi joining text', () => {
    it.each([
        [{}, 'WIFI:T:WPA;S:Home;P:12345678;;'],
        [{ hidden: true }, 'WIFI:T:WPA;S:Home;P:12345678;H:true;;'],
        [{ security: 'WEP' as const }, 'WIFI:T:WEP;S:Home;P:12345678;;'],
        // no password: the password and "隐藏网络" are left out
        [{ ssid: 'my;net', security: 'nopass' as const, hidden: true }, 'WIFI:T:nopass;S:my\\;net;;'],
        [{ ssid: 'a\\b,c:d"e', password: 'p;w' }, 'WIFI:T:WPA;S:a\\\\b\\,c\\:d\\"e;P:p\\;w;;'],
        // escaped as typed, blanks kept
        [{ ssid: ' 咖啡馆 ' }, 'WIFI:T:WPA;S: 咖啡馆 ;P:12345678;;'],
    ])('%j', (patch, payload) => {
        expect(wifi(patch)).toEqual({ ok: true, payload, warning: '' });
    });

    it.each([
        [{ ssid: '   ' }, '请填写网络名称（SSID）'],
        [{ password: '' }, '加密网络必须填写密码'],
        [{ password: '', security: 'WEP' as const }, '加密网络必须填写密码'],
    ])('refuses %j', (patch, error) => {
        expect(wifi(patch)).toEqual({ ok: false, error });
    });

    it('warns about a long SSID first, then a long password, only with encryption', () => {
        const longSsid = 'S'.repeat(33);
        const longPassword = 'p'.repeat(64);
        const warn = (patch: Partial<WifiInput>) => {
            const result = wifi(patch);
            return result.ok ? result.warning : result.error;
        };
        expect(warn({ ssid: 'S'.repeat(32), password: 'p'.repeat(63) })).toBe('');
        expect(warn({ ssid: longSsid, password: longPassword })).toBe('SSID 超过 32 字符，部分设备可能无法识别');
        expect(warn({ password: longPassword })).toBe('密码超过 63 字符，部分设备可能无法识别');
        expect(warn({ password: longPassword, security: 'nopass' })).toBe('');
        // characters, not bytes
        expect(warn({ ssid: '网'.repeat(32) })).toBe('');
    });
});

describe('vCard', () => {
    it('is four lines with only a name', () => {
        expect(buildVcard({ ...EMPTY_VCARD, name: '  林一  ' })).toEqual({
            ok: true,
            card: 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:林一\r\nEND:VCARD',
            warning: '',
        });
    });

    it('lists every field in order, escaped, the address in its fourth part', () => {
        const result = buildVcard({
            name: 'Lin, Yi',
            org: 'Zemlo; Inc',
            title: 'a\\b',
            phone: '13800000000',
            email: 'lin@example.com',
            url: 'https://example.com/a,b',
            address: '一路 1 号\n2 楼',
        });
        expect(result.ok && result.card.split('\r\n')).toEqual([
            'BEGIN:VCARD',
            'VERSION:3.0',
            'FN:Lin\\, Yi',
            'ORG:Zemlo\\; Inc',
            'TITLE:a\\\\b',
            'TEL;TYPE=CELL:13800000000',
            'EMAIL:lin@example.com',
            'URL:https://example.com/a\\,b',
            'ADR;TYPE=HOME:;;一路 1 号\\n2 楼;;;;',
            'END:VCARD',
        ]);
    });

    it('needs a name and warns about the first field over 200 characters', () => {
        expect(buildVcard({ ...EMPTY_VCARD, org: 'x' })).toEqual({ ok: false, error: '请填写姓名' });
        const result = buildVcard({ ...EMPTY_VCARD, name: 'n', phone: '1'.repeat(201), address: 'a'.repeat(300) });
        expect(result.ok && result.warning).toBe('TEL 超过 200 字符，部分设备可能无法识别');
        const edge = buildVcard({ ...EMPTY_VCARD, name: '名'.repeat(200) });
        expect(edge.ok && edge.warning).toBe('');
    });
});

describe('Base64 and data-URL text', () => {
    it.each([
        ['iVBORw0KGgo=', { type: 'image/png', base64: 'iVBORw0KGgo=' }],
        [' data:image/webp;base64,UklG\nRg== ', { type: 'image/webp', base64: 'UklGRg==' }],
        ['DATA:IMAGE/JPEG;BASE64,/9j/\r\n4AAQ', { type: 'IMAGE/JPEG', base64: '/9j/4AAQ' }],
        ['data:;base64,QUJD', { type: 'application/octet-stream', base64: 'QUJD' }],
        ['data:image/svg+xml;charset=utf-8;base64,PHN2Zz4=', { type: 'image/svg+xml;charset=utf-8', base64: 'PHN2Zz4=' }],
    ])('reads %j', (text, expected) => {
        expect(parseBase64Image(text)).toEqual({ ok: true, ...expected });
    });

    it.each([
        ['  ', '请粘贴 Base64 或 DataURL'],
        ['data:image/png,abc', '仅支持 base64 形式的 DataURL'],
        ['data:image/png;base64,', 'Base64 内容无效'],
        ['abc', 'Base64 内容无效'],
        ['ab$d', 'Base64 内容无效'],
        ['a===', 'Base64 内容无效'],
        ['QUJD=QUJD', 'Base64 内容无效'],
        ['-_-_', 'Base64 内容无效'],
        ['A'.repeat(5 * 1024 * 1024 + 1), '文本超过 5MB，请缩小后再试'],
    ])('refuses %j', (text, error) => {
        expect(parseBase64Image(text)).toEqual({ ok: false, error });
    });

    it.each([
        [{ type: 'image/png', size: 3 * 1024 * 1024 }, ''],
        [{ type: 'image/png', size: 3 * 1024 * 1024 + 1 }, '图片超过 3MB，请缩小后再试'],
        [{ type: 'text/plain', size: 10 }, '请选择图片文件'],
    ])('encodes %j only within the limit', (file, refusal) => {
        expect(encodeRefusal(file)).toBe(refusal);
        // what it encodes to, as a data URL, is text the decode side takes
        if (!refusal) expect(`data:${file.type};base64,`.length + Math.ceil(file.size / 3) * 4).toBeLessThanOrEqual(MAX_BASE64_TEXT);
    });

    it('names the download by the type', () => {
        expect(['image/jpeg', 'IMAGE/WEBP', 'image/png', 'application/octet-stream', 'image/gif'].map(extensionForType)).toEqual(
            ['jpg', 'webp', 'png', 'png', 'png'],
        );
    });
});
