import { afterEach, describe, expect, it } from 'vitest';
import { DEFAULT_SITE_URL, catalogUrl } from './config';

describe('catalogUrl', () => {
    afterEach(() => {
        delete window.__ZEMLO_CATALOG_URL__;
    });

    it.each([
        ['not given', undefined, `${DEFAULT_SITE_URL}/catalog.json`],
        ['a loopback stand-in', 'http://127.0.0.1:4321/catalog.json', 'http://127.0.0.1:4321/catalog.json'],
        ['padded https', '  https://demo.example/c.json ', 'https://demo.example/c.json'],
        ['another scheme', 'file:///etc/passwd', `${DEFAULT_SITE_URL}/catalog.json`],
        ['credentials in it', 'https://u:p@demo.example/c.json', `${DEFAULT_SITE_URL}/catalog.json`],
        ['not an address', 'catalog', `${DEFAULT_SITE_URL}/catalog.json`],
    ])('%s', (_, moved, expected) => {
        if (moved !== undefined) window.__ZEMLO_CATALOG_URL__ = moved;
        expect(catalogUrl()).toBe(expected);
    });
});
