import { act, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import ImagePdf from './ImagePdf';

const engine = vi.hoisted(() => ({
    loads: [] as { name: string; resolve(size: { width: number; height: number }): void }[],
    disposed: 0,
}));

vi.mock('../image/engine', () => ({
    UNDECODABLE: Symbol('undecodable'),
    ImageEngine: class {
        load(file: File) {
            return new Promise((resolve) => engine.loads.push({ name: file.name, resolve }));
        }
        dispose() {
            engine.disposed += 1;
        }
    },
}));

beforeEach(() => {
    engine.loads = [];
    engine.disposed = 0;
    URL.createObjectURL = vi.fn(() => 'blob:preview');
    URL.revokeObjectURL = vi.fn();
});
afterEach(() => vi.restoreAllMocks());

it('stops loading the pictures still to come once the tool has closed', async () => {
    const view = render(<ImagePdf />);
    const files = ['a.png', 'b.png', 'c.png'].map((name) => new File(['x'], name, { type: 'image/png' }));
    fireEvent.change(view.container.querySelector('input[type=file]')!, { target: { files } });
    await act(async () => engine.loads[0]!.resolve({ width: 1, height: 1 }));
    expect(engine.loads.map((load) => load.name)).toEqual(['a.png', 'b.png']);

    view.unmount();
    expect(engine.disposed).toBe(1);
    await act(async () => engine.loads[1]!.resolve({ width: 1, height: 1 }));
    expect(engine.loads).toHaveLength(2);
    // a preview only for the picture listed before the tool closed, and that one revoked
    expect(URL.createObjectURL).toHaveBeenCalledTimes(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:preview');
});
