import type { ImageType } from './render';

/** The file name without its last extension, or the fallback when nothing is left. */
export function baseName(name: string, fallback: string): string {
    const dot = name.lastIndexOf('.');
    const stem = (dot > 0 ? name.slice(0, dot) : name).trim();
    return stem === '' ? fallback : stem;
}

export function extensionOf(type: string): 'jpg' | 'png' | 'webp' {
    if (type === 'image/jpeg') return 'jpg';
    if (type === 'image/webp') return 'webp';
    return 'png';
}

export type ProcessMode = 'compress' | 'convert' | 'crop';

export interface ProcessSettings {
    /** 0.30–0.95: compress quality. */
    quality: number;
    format: ImageType;
    /** 0.20–1: crop scale. */
    scale: number;
}

export const DEFAULT_PROCESS: ProcessSettings = { quality: 0.7, format: 'image/jpeg', scale: 1 };

/** The recipe and output of a mode with the settings in effect. */
export function processPlan(mode: ProcessMode, settings: ProcessSettings) {
    switch (mode) {
        case 'compress':
            return { recipe: { kind: 'whole' } as const, output: { type: 'image/jpeg', quality: settings.quality } as const };
        case 'convert':
            return {
                recipe: { kind: 'whole' } as const,
                output: { type: settings.format, quality: settings.format === 'image/png' ? undefined : 0.7 },
            };
        case 'crop':
            return { recipe: { kind: 'crop', scale: settings.scale } as const, output: { type: 'image/jpeg', quality: 0.7 } as const };
    }
}

/** "<name>-<mode>.<extension of what the encoder made>". */
export function resultName(fileName: string, mode: ProcessMode, type: string): string {
    return `${baseName(fileName, 'image')}-${mode}.${extensionOf(type)}`;
}

const ROTATE_TYPES = ['image/png', 'image/jpeg', 'image/webp'];
const ROTATE_NAME = /\.(png|jpe?g|webp)$/i;

/** A PNG, JPEG or WebP by type, or by name when the type is missing or odd. */
export function isPngJpegWebp(file: { type: string; name: string }): boolean {
    return ROTATE_TYPES.includes(file.type) || ROTATE_NAME.test(file.name);
}

/** "图片约 N.NMP，…" above 20 megapixels, else nothing. */
export function megapixelWarning(width: number, height: number): string {
    const megapixels = (width * height) / 1_000_000;
    return megapixels > 20 ? `图片约 ${megapixels.toFixed(1)}MP，超过 20MP，处理可能较慢` : '';
}
