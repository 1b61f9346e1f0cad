import { fail, ok, type ToolResult } from '../kit/types';

export type ErrorLevel = 'L' | 'M' | 'Q' | 'H';

export interface QrOptions {
    errorCorrectionLevel?: ErrorLevel;
    margin?: number;
    width?: number;
    dark?: string;
    light?: string;
}

/** A PNG data URL of the trimmed text as a QR code; the library loads on first use. */
export async function makeQrDataUrl(text: string, options: QrOptions = {}): Promise<ToolResult<{ dataUrl: string }>> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请输入要编码的内容');
    try {
        const { toDataURL } = await import('qrcode');
        const dataUrl = await toDataURL(trimmed, {
            errorCorrectionLevel: options.errorCorrectionLevel ?? 'M',
            margin: options.margin ?? 2,
            width: options.width ?? 256,
            color: { dark: options.dark ?? '#000000', light: options.light ?? '#ffffff' },
        });
        return ok({ dataUrl });
    } catch (error) {
        return fail(error instanceof Error && error.message ? error.message : '生成失败');
    }
}
