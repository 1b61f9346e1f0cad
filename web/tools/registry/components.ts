import { createElement, type ComponentType } from 'react';
import { preloadable, type Preloadable } from '../../core/loadable';
import type { ToolProps } from '../kit/types';

export type ToolComponent = Preloadable<ToolProps>;

/**
 * A tool component loaded on first open, or ahead of it through `preload`. `fixed` props are
 * passed on every draw, so one component can serve several slugs (a mode or a title per slug).
 */
export function lazyTool<P extends object = object>(
    load: () => Promise<{ default: ComponentType<ToolProps & P> }>,
    fixed?: P,
): ToolComponent {
    if (fixed === undefined) {
        return preloadable(load as () => Promise<{ default: ComponentType<ToolProps> }>);
    }
    return preloadable(
        () =>
            load().then(({ default: Tool }) => ({
                default: (props: ToolProps) => createElement(Tool, { ...props, ...fixed }),
            })),
    );
}

/**
 * Slug → component, each loaded when its tool opens or is about to, so the panel's own script
 * holds no tool. A tool joins with one line: `'slug': lazyTool(() => import('../family/Tool')),`.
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
    // calculators and unit converters
    calculator: lazyTool(() => import('../calc/calculator/Calculator')),
    scientific: lazyTool(() => import('../calc/scientific/Scientific')),
    fraction: lazyTool(() => import('../calc/fraction/Fraction')),
    'gcd-lcm': lazyTool(() => import('../calc/gcd-lcm/GcdLcm')),
    'stat-basic': lazyTool(() => import('../calc/stat-basic/StatBasic')),
    ohm: lazyTool(() => import('../calc/ohm/Ohm')),
    'unit-convert': lazyTool(() => import('../calc/unit-convert/UnitConvert')),
    'data-size': lazyTool(() => import('../calc/data-size/DataSize')),
    angle: lazyTool(() => import('../calc/angle/Angle')),
    cooking: lazyTool(() => import('../calc/cooking/Cooking')),
    percent: lazyTool(() => import('../calc/percent/Percent')),
    ratio: lazyTool(() => import('../calc/ratio/Ratio')),
    // finance
    'amount-cn': lazyTool(() => import('../finance/amount-cn/AmountCn')),
    loan: lazyTool(() => import('../finance/loan/Loan'), { slug: 'loan' as const }),
    mortgage: lazyTool(() => import('../finance/loan/Loan'), { slug: 'mortgage' as const }),
    compound: lazyTool(() => import('../finance/compound/Compound')),
    saving: lazyTool(() => import('../finance/saving/Saving')),
    'income-tax': lazyTool(() => import('../finance/income-tax/IncomeTax')),
    profit: lazyTool(() => import('../finance/profit/Profit')),
    installment: lazyTool(() => import('../finance/installment/Installment')),
    'tax-price': lazyTool(() => import('../finance/tax-price/TaxPrice')),
    discount: lazyTool(() => import('../finance/discount/Discount')),
    cagr: lazyTool(() => import('../finance/cagr/Cagr')),
    // health
    bmi: lazyTool(() => import('../health/bmi/Bmi')),
    'body-fat': lazyTool(() => import('../health/body-fat/BodyFat')),
    bmr: lazyTool(() => import('../health/bmr/Bmr')),
    tdee: lazyTool(() => import('../health/tdee/Tdee')),
    'heart-rate': lazyTool(() => import('../health/heart-rate/HeartRate')),
    water: lazyTool(() => import('../health/water/Water')),
    // encoding, hashing and checksums; developer data; time and dates; cron
    base64: lazyTool(() => import('../encode/Base64')),
    url: lazyTool(() => import('../encode/Url')),
    jwt: lazyTool(() => import('../encode/Jwt')),
    morse: lazyTool(() => import('../encode/Morse')),
    radix: lazyTool(() => import('../encode/Radix')),
    'html-entity': lazyTool(() => import('../encode/HtmlEntity')),
    unicode: lazyTool(() => import('../encode/Unicode')),
    garble: lazyTool(() => import('../encode/Garble')),
    'hash-uuid': lazyTool(() => import('../encode/HashUuid')),
    hmac: lazyTool(() => import('../encode/Hmac')),
    'file-hash': lazyTool(() => import('../encode/FileHash')),
    crc32: lazyTool(() => import('../encode/Crc32')),
    json: lazyTool(() => import('../dev/Json')),
    'csv-json': lazyTool(() => import('../dev/CsvJson')),
    'yaml-json': lazyTool(() => import('../dev/YamlJson')),
    'json-ts': lazyTool(() => import('../dev/JsonTs')),
    'xml-json': lazyTool(() => import('../dev/XmlJson')),
    'sql-format': lazyTool(() => import('../dev/SqlFormat')),
    'url-params': lazyTool(() => import('../dev/UrlParams')),
    timestamp: lazyTool(() => import('../time/Timestamp')),
    'ts-batch': lazyTool(() => import('../time/TsBatch')),
    'world-clock': lazyTool(() => import('../time/WorldClock')),
    timer: lazyTool(() => import('../time/Timer')),
    'tz-meeting': lazyTool(() => import('../time/TzMeeting')),
    'date-timezone': lazyTool(() => import('../time/DateTimezone')),
    'date-calc': lazyTool(() => import('../time/DateCalc')),
    'date-math': lazyTool(() => import('../time/DateMath')),
    'week-quarter': lazyTool(() => import('../time/WeekQuarter')),
    workday: lazyTool(() => import('../time/Workday')),
    age: lazyTool(() => import('../time/Age')),
    lunar: lazyTool(() => import('../time/Lunar')),
    cron: lazyTool(() => import('../cron/Cron')),
    'cron-builder': lazyTool(() => import('../cron/CronBuilder')),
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

/** Starts loading the tool's code ahead of its opening; a slug without a component does nothing. */
export function preloadTool(slug: string): Promise<unknown> {
    return Object.hasOwn(toolComponents, slug) ? toolComponents[slug]!.preload() : Promise.resolve();
}
