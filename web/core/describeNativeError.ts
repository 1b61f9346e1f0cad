const FALLBACK = '操作失败，请稍后再试';
const NETWORK = '网络开小差了，稍后再试';

// Code → text; a function takes the detail that followed the code.
const BY_CODE: Record<string, string | ((detail: string) => string)> = {
    NEED_LOGIN: '请先登录',
    BAD_INPUT: (detail) => detail || '填写内容不符合要求',
    BAD_CATEGORY: '请选择有效的三级分类',
    ALREADY_EXISTS: '站内已收录这个网站',
    PENDING: '你已提交过这个网站，正在审核中',
    UNDER_REVIEW: '这个网站已有其他用户提交，正在审核中',
    BAD_URL: (detail) => detail || '请输入有效的网址',
    RATE_LIMIT: (detail) => detail || '操作太频繁，请稍后再试',
};

// Transport failures of the cloud and database clients, compared in lower case.
const NETWORK_PREFIXES = [
    '云函数 HTTP 错误',
    '云函数请求失败',
    '读取云函数响应失败',
    '云函数响应',
    'PostgREST',
    'Auth 请求失败',
    'error sending request',
].map((prefix) => prefix.toLowerCase());
const NETWORK_WORDS = ['fetch', 'network', 'timeout'];

const CODED = /^\[([A-Z_]+)\]\s*([\s\S]*)$/;

function messageOf(error: unknown): string {
    if (error === null || error === undefined) return '';
    if (error instanceof Error) return error.message;
    if (typeof error === 'object') {
        const { message } = error as { message?: unknown };
        if (typeof message === 'string') return message;
    }
    return String(error);
}

/** A short text for the user from a native error text or an error object. */
export function describeNativeError(error: unknown): string {
    const text = messageOf(error).trim();
    if (text === '') return FALLBACK;
    const coded = CODED.exec(text);
    if (coded) {
        const [, code = '', detail = ''] = coded;
        const mapped = BY_CODE[code];
        if (typeof mapped === 'string') return mapped;
        if (mapped) return mapped(detail);
        return detail || FALLBACK;
    }
    const lower = text.toLowerCase();
    if (
        NETWORK_PREFIXES.some((prefix) => lower.startsWith(prefix)) ||
        NETWORK_WORDS.some((word) => lower.includes(word))
    ) {
        return NETWORK;
    }
    return text;
}
