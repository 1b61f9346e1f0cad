import { fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { MarkdownMessage } from './MarkdownMessage';

let shell: FakeShell;

beforeEach(() => {
    shell = installFakeShell();
    shell.answer('plugin:opener|open_url', null);
    shell.answer('list_installed_browsers', []);
});

afterEach(() => shell.uninstall());

describe('MarkdownMessage', () => {
    it('renders nothing for blank content', () => {
        const { container } = render(<MarkdownMessage content={'  \n '} />);
        expect(container.innerHTML).toBe('');
    });

    it('renders tables and code in scrolling boxes and keeps the language class', () => {
        const { container } = render(
            <MarkdownMessage content={'| a | b |\n|---|---|\n| 1 | 2 |\n\n`x`\n\n```ts\nconst y = 1;\n```'} />,
        );
        expect(container.querySelector('.zemlo-x-scroll > table td')?.textContent).toBe('1');
        expect(container.querySelector('pre.zemlo-x-scroll > code.language-ts')?.textContent).toContain('const y');
        expect(container.querySelector('p > code')?.textContent).toBe('x');
    });

    it('keeps raw HTML as inert text: no script, no handler attributes', () => {
        const { container } = render(
            <MarkdownMessage content={'<script>window.hit = 1</script>\n\n<img src=x onerror="window.hit=2">\n\n<b onclick="x()">b</b>'} />,
        );
        expect(container.querySelector('script, img, b, [onerror], [onclick]')).toBeNull();
        expect((window as unknown as { hit?: number }).hit).toBeUndefined();
    });

    it.each([
        ['javascript:alert(1)'],
        ['JaVaScRiPt:alert(1)'],
        ['file:///etc/passwd'],
        ['data:text/html,<b>x</b>'],
        ['/relative/path'],
        ['mailto:a@b.c'],
    ])('shows a link to %s as plain text', (href) => {
        const { container } = render(<MarkdownMessage content={`[点我](${href})`} />);
        expect(container.querySelector('a')).toBeNull();
        expect(container.textContent).toBe('点我');
    });

    it('opens a web link through the opener instead of navigating', async () => {
        const { getByRole } = render(<MarkdownMessage content={'看 [这里]( https://example.com/a?b=1 )'} />);
        const link = getByRole('link', { name: '这里' });
        const click = new MouseEvent('click', { bubbles: true, cancelable: true });
        fireEvent(link, click);
        expect(click.defaultPrevented).toBe(true);
        await new Promise((resolve) => setTimeout(resolve, 0));
        expect(shell.calls.filter((c) => c.cmd === 'plugin:opener|open_url')).toEqual([
            { cmd: 'plugin:opener|open_url', args: { url: 'https://example.com/a?b=1' } },
        ]);
    });
});
