import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../test/fakeShell';
import { downloadBlob, useObjectUrls, usePreviewUrl } from '../download';
import { useCopyStatus } from '../useCopyStatus';
import { ChoiceChips, Toggle } from './choices';
import { DropZone } from './DropZone';
import { NumberField, ToolTextArea } from './fields';
import { StatusLine } from './layout';
import { ResultBlock } from './output';

describe('tool controls', () => {
    it('reads a number field with the platform conversion, an empty field as 0', () => {
        const seen: number[] = [];
        function Host() {
            const [value, setValue] = useState(12);
            return (
                <NumberField
                    label="年数"
                    value={value}
                    onChange={(next) => {
                        seen.push(next);
                        setValue(next);
                    }}
                />
            );
        }
        render(<Host />);
        const input = screen.getByLabelText('年数') as HTMLInputElement;
        expect(input.value).toBe('12');
        fireEvent.change(input, { target: { value: '' } });
        expect(input.value).toBe('');
        fireEvent.change(input, { target: { value: '2.5' } });
        expect(seen).toEqual([0, 2.5]);
        expect(input.value).toBe('2.5');
    });

    it('keeps exactly one chip selected and switches toggles', () => {
        function Host() {
            const [mode, setMode] = useState<'a' | 'b'>('a');
            const [on, setOn] = useState(false);
            return (
                <>
                    <ChoiceChips
                        label="模式"
                        value={mode}
                        onChange={setMode}
                        options={[
                            { value: 'a', label: '甲' },
                            { value: 'b', label: '乙' },
                        ]}
                    />
                    <Toggle label="忽略大小写" checked={on} onChange={setOn} />
                    <Toggle label="带链接" variant="chip" checked={on} onChange={setOn} />
                </>
            );
        }
        render(<Host />);
        fireEvent.click(screen.getByRole('radio', { name: '乙' }));
        expect(screen.getByRole('radio', { name: '乙' }).getAttribute('aria-checked')).toBe('true');
        expect(screen.getByRole('radio', { name: '甲' }).getAttribute('aria-checked')).toBe('false');
        fireEvent.click(screen.getByLabelText('忽略大小写'));
        expect(screen.getByRole('button', { name: '带链接' }).getAttribute('aria-pressed')).toBe('true');
    });

    it('draws a read-only monospace area without spell checking when no handler is given', () => {
        render(<ToolTextArea label="输出（只读）" value="x" />);
        const area = screen.getByLabelText('输出（只读）') as HTMLTextAreaElement;
        expect(area.readOnly).toBe(true);
        expect(area.getAttribute('spellcheck')).toBe('false');
        expect(area.placeholder).toBe('输出（只读）');
    });

    it('hands the first file of a drop over, or all of them when asked', () => {
        const files = [new File(['a'], 'a.txt'), new File(['b'], 'b.txt')];
        const one = vi.fn();
        const many = vi.fn();
        render(
            <>
                <DropZone label="拖入一个" onFiles={one} />
                <DropZone label="拖入多个" multiple onFiles={many} />
            </>,
        );
        const zone = screen.getByRole('button', { name: '拖入一个' });
        fireEvent.dragOver(zone, { dataTransfer: { files } });
        expect(zone.getAttribute('data-drag-over')).toBe('true');
        fireEvent.drop(zone, { dataTransfer: { files } });
        expect(zone.hasAttribute('data-drag-over')).toBe(false);
        expect(one).toHaveBeenCalledWith([files[0]]);
        fireEvent.drop(screen.getByRole('button', { name: '拖入多个' }), { dataTransfer: { files } });
        expect(many).toHaveBeenCalledWith(files);
    });
});

describe('result block and copy status', () => {
    let shell: FakeShell;
    beforeEach(() => {
        shell = installFakeShell();
        shell.answer('plugin:clipboard-manager|write_text', null);
    });
    afterEach(() => shell.uninstall());

    function Host({ value }: { value: string }) {
        const { status, copy } = useCopyStatus();
        return (
            <>
                <ResultBlock value={value} onCopy={copy} />
                <StatusLine text={status} />
            </>
        );
    }

    it('disables "复制" while empty and shows "已复制" after copying', async () => {
        const { rerender } = render(<Host value="" />);
        expect((screen.getByRole('button', { name: '复制' }) as HTMLButtonElement).disabled).toBe(true);
        expect(screen.queryByRole('status')).toBeNull();
        rerender(<Host value={'第一行\n第二行'} />);
        expect(screen.getByRole('region', { name: '结果' }).textContent).toContain('第一行\n第二行');
        await act(async () => {
            fireEvent.click(screen.getByRole('button', { name: '复制' }));
        });
        expect(screen.getByRole('status').textContent).toBe('已复制');
        expect(shell.calls.at(-1)).toEqual({
            cmd: 'plugin:clipboard-manager|write_text',
            args: { text: '第一行\n第二行' },
        });
    });
});

describe('downloads and previews', () => {
    let created: string[];
    let revoked: string[];
    beforeEach(() => {
        created = [];
        revoked = [];
        let n = 0;
        vi.spyOn(URL, 'createObjectURL').mockImplementation(() => {
            const url = `blob:test/${++n}`;
            created.push(url);
            return url;
        });
        vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url) => void revoked.push(url));
    });
    afterEach(() => vi.restoreAllMocks());

    it('clicks a link with the file name and revokes its URL right after', () => {
        const clicks: { href: string; download: string; revokedYet: boolean }[] = [];
        vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
            clicks.push({ href: this.href, download: this.download, revokedYet: revoked.includes(this.href) });
        });
        downloadBlob(new Blob(['x']), 'result.txt');
        expect(clicks).toEqual([{ href: 'blob:test/1', download: 'result.txt', revokedYet: false }]);
        expect(revoked).toEqual(['blob:test/1']);
        expect(document.querySelector('a[download]')).toBeNull();
    });

    it('revokes a preview when it is replaced and when the tool closes', () => {
        const { result, unmount } = renderHook(() => usePreviewUrl());
        act(() => result.current[1](new Blob(['1'])));
        expect(result.current[0]).toBe('blob:test/1');
        act(() => result.current[1](new Blob(['2'])));
        expect(revoked).toEqual(['blob:test/1']);
        unmount();
        expect(revoked).toEqual(['blob:test/1', 'blob:test/2']);
    });

    it('revokes each listed preview once: on removal, and the rest on close', () => {
        const { result, unmount } = renderHook(() => useObjectUrls());
        const a = result.current.create(new Blob(['a']));
        const b = result.current.create(new Blob(['b']));
        result.current.revoke(a);
        result.current.revoke(a);
        unmount();
        expect(revoked).toEqual([a, b]);
    });
});
