import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { base64Encode } from '../kit';
import FileHash from './FileHash';
import Hmac from './Hmac';
import Jwt from './Jwt';

/** A File whose reads serve `bytes`, or fail with the reader's error. */
function fileOf(name: string, bytes: Uint8Array, failure?: DOMException): File {
    const file = new File([], name);
    const read = () => (failure ? Promise.reject(failure) : Promise.resolve(bytes.slice().buffer));
    Object.defineProperties(file, {
        size: { value: bytes.length },
        slice: { value: (start: number, end: number) => ({ arrayBuffer: () => read().then((b) => b.slice(start, end)) }) },
        arrayBuffer: { value: read },
    });
    return file;
}

const drop = (file: File) =>
    fireEvent.drop(screen.getByRole('button', { name: '选择文件' }), { dataTransfer: { files: [file] } });

describe('file-hash', () => {
    it('asks for a file, then hashes it in the order the algorithms were chosen', async () => {
        render(<FileHash />);
        fireEvent.click(screen.getByRole('button', { name: '计算' }));
        expect(screen.getByRole('alert').textContent).toBe('请先选择文件');

        drop(fileOf('abc.txt', new TextEncoder().encode('abc')));
        expect(screen.getByRole('button', { name: '选择文件' }).textContent).toBe('abc.txt（3 B）');
        fireEvent.click(screen.getByRole('button', { name: 'SHA-256' }));
        fireEvent.click(screen.getByRole('button', { name: 'SHA-1' }));
        fireEvent.click(screen.getByRole('button', { name: '计算' }));
        const results = await screen.findByRole('list', { name: '哈希结果' });
        expect([...results.querySelectorAll('code')].map((code) => code.textContent)).toEqual([
            '900150983cd24fb0d6963f7d28e17f72',
            'a9993e364706816aba3e25717850c26c9cd0d89d',
        ]);
        expect(results.textContent).toMatch(/^MD5 · \d+ ms/);

        fireEvent.click(screen.getByRole('button', { name: 'MD5' }));
        fireEvent.click(screen.getByRole('button', { name: 'SHA-1' }));
        fireEvent.click(screen.getByRole('button', { name: '计算' }));
        expect(screen.getByRole('alert').textContent).toBe('请至少选择一种算法');
    });

    it("shows the reader's error and leaves its busy state when the file cannot be read", async () => {
        render(<FileHash />);
        const gone = new DOMException('The requested file could not be read', 'NotReadableError');
        drop(fileOf('gone.bin', new Uint8Array(10), gone));
        fireEvent.click(screen.getByRole('button', { name: '计算' }));
        expect(screen.getByRole('button', { name: '计算中…' })).toHaveProperty('disabled', true);
        await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('The requested file could not be read'));
        expect(screen.getByRole('button', { name: '计算' })).toHaveProperty('disabled', false);
        expect(screen.queryByRole('list', { name: '哈希结果' })).toBeNull();
    });
});

describe('hmac', () => {
    it('signs with an empty key instead of failing', async () => {
        render(<Hmac />);
        fireEvent.change(screen.getByLabelText('密钥'), { target: { value: '' } });
        fireEvent.change(screen.getByLabelText('要签名的文本'), { target: { value: '' } });
        fireEvent.click(screen.getByRole('button', { name: '生成 HMAC-SHA256' }));
        expect((await screen.findByLabelText('HMAC')).textContent).toBe(
            'b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad',
        );
        expect(screen.queryByRole('alert')).toBeNull();
    });
});

describe('jwt', () => {
    let shell: FakeShell;
    beforeEach(() => {
        shell = installFakeShell();
        shell.answer('plugin:clipboard-manager|write_text', null);
    });
    afterEach(() => shell.uninstall());

    const part = (value: unknown) => base64Encode(JSON.stringify(value)).replace(/=+$/, '');

    it('shows the times of numeric claims only, and names the copied block', async () => {
        const token = `${part({ alg: 'HS256' })}.${part({ iat: 1726890000, exp: '2030' })}.sig`;
        render(<Jwt layout="embedded" initialInput={token} />);
        fireEvent.click(screen.getByRole('button', { name: '解码' }));
        expect(screen.getByText(/^签发时间（iat）：/).textContent).toBe(
            `签发时间（iat）：${new Date(1726890000000).toLocaleString()}`,
        );
        expect(screen.queryByText(/过期时间/)).toBeNull();
        const payload = screen.getByRole('region', { name: 'Payload' });
        expect(payload.querySelector('pre')!.textContent).toBe('{\n  "iat": 1726890000,\n  "exp": "2030"\n}');
        await act(async () => {
            fireEvent.click(payload.querySelector('button')!);
        });
        expect(screen.getByRole('status').textContent).toBe('已复制 Payload');

        fireEvent.change(screen.getByLabelText('粘贴 JWT'), { target: { value: 'a.b' } });
        fireEvent.click(screen.getByRole('button', { name: '解码' }));
        expect(screen.getByRole('alert').textContent).toBe('不是合法的 JWT');
        expect(screen.getByRole('region', { name: 'Payload' }).querySelector('pre')!.textContent).toBe('');
    });
});
