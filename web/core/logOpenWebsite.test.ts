import { describe, expect, it } from 'vitest';
import { withUsageLog } from '../test/usageLog';
import { logOpenWebsite } from './logOpenWebsite';

const log = withUsageLog();

describe('logOpenWebsite', () => {
    it.each([
        ['the trimmed id', ' site-1 ', 'https://www.figma.com/', 'site-1'],
        [
            'the host without www. when there is no id',
            null,
            'https://WWW.Figma.com/files',
            'figma.com',
        ],
        ['the host of a blank id', '  ', 'http://docs.example.org:8080/a', 'docs.example.org'],
        ['a www inside the host stays', null, 'https://a.www.example.com', 'a.www.example.com'],
        ['nothing for an unparsable address', null, 'not a url', null],
        ['nothing for an address without a host', undefined, 'mailto:a@example.com', null],
    ])('logs %s', (_name, id, url, target) => {
        logOpenWebsite(id, url);
        expect(log.sent()).toEqual(
            target === null ? [] : [{ uid: 'u1', action: 'open_website', target, metadata: {} }],
        );
    });
});
