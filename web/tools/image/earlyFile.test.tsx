import { render } from '@testing-library/react';
import { useLayoutEffect, type ComponentType } from 'react';
import { beforeEach, expect, it, vi } from 'vitest';
import ImagePdf from '../doc/ImagePdf';
import QrDecode from '../qr/QrDecode';
import ImageProcess from './ImageProcess';
import ImageRotate from './ImageRotate';

const handed = vi.hoisted(() => ({ names: [] as string[] }));
const never = () => new Promise<never>(() => {});

vi.mock('./engine', () => ({
    UNDECODABLE: Symbol('undecodable'),
    ImageEngine: class {
        load(file: File) {
            handed.names.push(file.name);
            return never();
        }
        once(file: File) {
            handed.names.push(file.name);
            return never();
        }
        dispose() {}
    },
}));

vi.mock('../qr/qrDecode', () => ({
    QrDecoder: class {
        decode(file: File) {
            handed.names.push(file.name);
            return never();
        }
        dispose() {}
    },
}));

beforeEach(() => {
    handed.names = [];
    URL.createObjectURL = vi.fn(() => 'blob:preview');
    URL.revokeObjectURL = vi.fn();
});

// Drawn after the tool: its layout effect runs once the tool's input is on the page, before the
// tool's own effects have run.
function ChooseAtOnce() {
    useLayoutEffect(() => {
        const input = document.querySelector('input[type=file]')!;
        Object.defineProperty(input, 'files', { value: [new File(['x'], 'early.png', { type: 'image/png' })] });
        input.dispatchEvent(new Event('change', { bubbles: true }));
    }, []);
    return null;
}

const TOOLS: [string, ComponentType][] = [
    ['image-rotate', ImageRotate],
    ['image-compress', () => <ImageProcess layout="embedded" mode="compress" />],
    ['image-pdf', ImagePdf],
    ['qr-decode', QrDecode],
];

it.each(TOOLS)('%s works on a file chosen as soon as its input is there', (_, Tool) => {
    render(
        <>
            <Tool />
            <ChooseAtOnce />
        </>,
    );
    expect(handed.names).toEqual(['early.png']);
});
