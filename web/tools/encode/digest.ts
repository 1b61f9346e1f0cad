// Digests of text through the webview's Web Crypto (SHA, HMAC) and js-md5; random UUIDs.
import { md5 } from 'js-md5';
import { utf8Bytes } from '../kit/text';

export const HASH_ALGORITHMS = ['md5', 'sha-1', 'sha-256', 'sha-384', 'sha-512'] as const;
export type HashAlgorithm = (typeof HASH_ALGORITHMS)[number];

export function toHex(bytes: ArrayBuffer | Uint8Array): string {
    const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    let hex = '';
    for (const byte of view) hex += byte.toString(16).padStart(2, '0');
    return hex;
}

/** Lower-case hex digest of the bytes; SHA names as Web Crypto spells them (upper case accepted). */
export async function digestBytes(algorithm: string, bytes: Uint8Array): Promise<string> {
    if (algorithm.toLowerCase() === 'md5') return md5.hex(bytes);
    return toHex(await crypto.subtle.digest(algorithm.toUpperCase(), bytes as BufferSource));
}

/** The digest of the text's UTF-8 bytes, as typed. */
export function digestText(algorithm: HashAlgorithm, text: string): Promise<string> {
    return digestBytes(algorithm, utf8Bytes(text));
}

// HMAC pads a short key with zeros to the 64-byte block, so an empty key is the same as 64 zero
// bytes; Web Crypto refuses an empty key outright.
const EMPTY_KEY_EQUIVALENT = new Uint8Array(64);

/** Lower-case hex HMAC-SHA-256 of the text's UTF-8 bytes under the key's UTF-8 bytes. */
export async function hmacSha256(key: string, text: string): Promise<string> {
    const keyBytes = key === '' ? EMPTY_KEY_EQUIVALENT : utf8Bytes(key);
    const cryptoKey = await crypto.subtle.importKey(
        'raw',
        keyBytes as BufferSource,
        { name: 'HMAC', hash: 'SHA-256' },
        false,
        ['sign'],
    );
    return toHex(await crypto.subtle.sign('HMAC', cryptoKey, utf8Bytes(text) as BufferSource));
}

/** A version 4 UUID in lower-case hyphenated form. */
export function randomUuid(): string {
    if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
    return uuidFromBytes(crypto.getRandomValues(new Uint8Array(16)));
}

/** 16 random bytes as a version 4, variant 1 UUID. */
export function uuidFromBytes(random: Uint8Array): string {
    const bytes = Uint8Array.from(random);
    bytes[6] = (bytes[6]! & 0x0f) | 0x40;
    bytes[8] = (bytes[8]! & 0x3f) | 0x80;
    const hex = toHex(bytes);
    return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
