import { codePointLength } from '../kit/text';
import { fail, ok, type ToolResult } from '../kit/types';

export type WifiSecurity = 'WPA' | 'WEP' | 'nopass';

export interface WifiInput {
    ssid: string;
    password: string;
    security: WifiSecurity;
    hidden: boolean;
}

export const SSID_LIMIT = 32;
export const WIFI_PASSWORD_LIMIT = 63;

const escapeWifi = (text: string) => text.replace(/[\\;,:"]/g, (c) => `\\${c}`);

/** The Wi-Fi joining text, with the first warning that applies (or an empty one). */
export function wifiPayload(input: WifiInput): ToolResult<{ payload: string; warning: string }> {
    if (input.ssid.trim() === '') return fail('请填写网络名称（SSID）');
    const encrypted = input.security !== 'nopass';
    if (encrypted && input.password === '') return fail('加密网络必须填写密码');
    let warning = '';
    if (codePointLength(input.ssid) > SSID_LIMIT) {
        warning = `SSID 超过 ${SSID_LIMIT} 字符，部分设备可能无法识别`;
    } else if (encrypted && codePointLength(input.password) > WIFI_PASSWORD_LIMIT) {
        warning = `密码超过 ${WIFI_PASSWORD_LIMIT} 字符，部分设备可能无法识别`;
    }
    const ssid = escapeWifi(input.ssid);
    const payload = encrypted
        ? `WIFI:T:${input.security};S:${ssid};P:${escapeWifi(input.password)}${input.hidden ? ';H:true' : ''};;`
        : `WIFI:T:nopass;S:${ssid};;`;
    return ok({ payload, warning });
}

export interface VcardInput {
    name: string;
    org: string;
    title: string;
    phone: string;
    email: string;
    url: string;
    address: string;
}

export const EMPTY_VCARD: VcardInput = { name: '', org: '', title: '', phone: '', email: '', url: '', address: '' };

export const VCARD_FIELD_LIMIT = 200;

// In the order the card lists them: the field, its property (with parameters) and the name warnings use.
const VCARD_PROPERTIES: { key: keyof VcardInput; property: string; name: string }[] = [
    { key: 'name', property: 'FN', name: 'FN' },
    { key: 'org', property: 'ORG', name: 'ORG' },
    { key: 'title', property: 'TITLE', name: 'TITLE' },
    { key: 'phone', property: 'TEL;TYPE=CELL', name: 'TEL' },
    { key: 'email', property: 'EMAIL', name: 'EMAIL' },
    { key: 'url', property: 'URL', name: 'URL' },
    { key: 'address', property: 'ADR;TYPE=HOME', name: 'ADR' },
];

const escapeVcard = (text: string) =>
    text.replace(/\\/g, '\\\\').replace(/\r\n|\r|\n/g, '\\n').replace(/;/g, '\\;').replace(/,/g, '\\,');

/** A vCard 3.0 of the trimmed non-empty fields, lines joined with CR LF. */
export function buildVcard(input: VcardInput): ToolResult<{ card: string; warning: string }> {
    const values = Object.fromEntries(
        Object.entries(input).map(([key, value]) => [key, value.trim()]),
    ) as unknown as VcardInput;
    if (values.name === '') return fail('请填写姓名');
    const long = VCARD_PROPERTIES.find(({ key }) => codePointLength(values[key]) > VCARD_FIELD_LIMIT);
    const warning = long ? `${long.name} 超过 ${VCARD_FIELD_LIMIT} 字符，部分设备可能无法识别` : '';
    const lines = ['BEGIN:VCARD', 'VERSION:3.0'];
    for (const { key, property } of VCARD_PROPERTIES) {
        const value = values[key];
        if (value === '') continue;
        lines.push(key === 'address' ? `${property}:;;${escapeVcard(value)};;;;` : `${property}:${escapeVcard(value)}`);
    }
    lines.push('END:VCARD');
    return ok({ card: lines.join('\r\n'), warning });
}
