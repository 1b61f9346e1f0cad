import { createElement, lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { ToolProps } from '../kit/types';

export type ToolComponent = LazyExoticComponent<ComponentType<ToolProps>>;

/**
 * A tool component loaded on first open. `fixed` props are passed on every draw, so one
 * component can serve several slugs (a mode or a title per slug).
 */
export function lazyTool<P extends object = object>(
    load: () => Promise<{ default: ComponentType<ToolProps & P> }>,
    fixed?: P,
): ToolComponent {
    if (fixed === undefined) return lazy(load as () => Promise<{ default: ComponentType<ToolProps> }>);
    return lazy(() =>
        load().then(({ default: Tool }) => ({
            default: (props: ToolProps) => createElement(Tool, { ...props, ...fixed }),
        })),
    );
}

/**
 * Slug → component, each loaded only when its tool opens, so the panel's own script holds no
 * tool. A tool joins with one line: `'slug': lazyTool(() => import('../family/Tool')),`.
 * A slug without an entry opens with an empty body.
 */
export const toolComponents: Readonly<Record<string, ToolComponent>> = {
    // text
    'word-count': lazyTool(() => import('../text/WordCount')),
    'dedupe-sort': lazyTool(() => import('../text/DedupeSort')),
    'strip-blank': lazyTool(() => import('../text/StripBlank')),
    space: lazyTool(() => import('../text/Space')),
    'case-convert': lazyTool(() => import('../text/CaseConvert')),
    'text-diff': lazyTool(() => import('../text/TextDiff')),
    regex: lazyTool(() => import('../text/Regex')),
    similarity: lazyTool(() => import('../text/Similarity')),
    'keyword-density': lazyTool(() => import('../text/KeywordDensity')),
    'dup-line': lazyTool(() => import('../text/DupLine')),
    // Markdown and tables
    'markdown-preview': lazyTool(() => import('../markdown/MarkdownPreview')),
    'md-html': lazyTool(() => import('../markdown/MdHtml')),
    'md-toc': lazyTool(() => import('../markdown/MdToc')),
    'html-md': lazyTool(() => import('../markdown/HtmlMd')),
    'table-markdown': lazyTool(() => import('../markdown/TableMarkdown')),
    'csv-md': lazyTool(() => import('../markdown/CsvMd')),
    // generators, QR codes and barcodes; colours; pictures; pictures to PDF and ZIP
    password: lazyTool(() => import('../generate/Password')),
    'random-number': lazyTool(() => import('../generate/RandomNumber')),
    'random-pick': lazyTool(() => import('../generate/RandomPick')),
    shuffle: lazyTool(() => import('../generate/Shuffle')),
    qrcode: lazyTool(() => import('../qr/QrCode')),
    'qr-wifi': lazyTool(() => import('../qr/QrWifi')),
    'qr-vcard': lazyTool(() => import('../qr/QrVcard')),
    barcode: lazyTool(() => import('../qr/Barcode')),
    'qr-decode': lazyTool(() => import('../qr/QrDecode')),
    color: lazyTool(() => import('../color/Color')),
    palette: lazyTool(() => import('../color/Palette')),
    'css-gradient': lazyTool(() => import('../color/CssGradient')),
    contrast: lazyTool(() => import('../color/Contrast')),
    'image-picker': lazyTool(() => import('../color/ImagePicker')),
    harmony: lazyTool(() => import('../color/Harmony')),
    'image-compress': lazyTool(() => import('../image/ImageProcess'), { mode: 'compress' as const }),
    'image-convert': lazyTool(() => import('../image/ImageProcess'), { mode: 'convert' as const }),
    'image-crop': lazyTool(() => import('../image/ImageProcess'), { mode: 'crop' as const }),
    'image-rotate': lazyTool(() => import('../image/ImageRotate')),
    'image-watermark': lazyTool(() => import('../image/ImageWatermark')),
    'image-exif': lazyTool(() => import('../image/ImageExif')),
    'image-base64': lazyTool(() => import('../image/ImageBase64')),
    'image-pdf': lazyTool(() => import('../doc/ImagePdf')),
    zip: lazyTool(() => import('../doc/Zip')),
    'zip-preview': lazyTool(() => import('../doc/ZipPreview')),
};
