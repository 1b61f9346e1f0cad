import { describe, expect, it } from 'vitest';
import { describeNativeError } from './describeNativeError';

const NETWORK = '网络开小差了，稍后再试';

describe('describeNativeError', () => {
    it.each([
        ['[NEED_LOGIN] 请先登录', '请先登录'],
        ['[NEED_LOGIN]', '请先登录'],
        ['[BAD_INPUT] 名称太长', '名称太长'],
        ['[BAD_INPUT]', '填写内容不符合要求'],
        ['[BAD_INPUT]   ', '填写内容不符合要求'],
        ['[BAD_CATEGORY] category missing', '请选择有效的三级分类'],
        ['[BAD_CATEGORY]', '请选择有效的三级分类'],
        ['[ALREADY_EXISTS] dup', '站内已收录这个网站'],
        ['[ALREADY_EXISTS]', '站内已收录这个网站'],
        ['[PENDING] anything at all', '你已提交过这个网站，正在审核中'],
        ['[PENDING]', '你已提交过这个网站，正在审核中'],
        ['[UNDER_REVIEW] 别人提交了', '这个网站已有其他用户提交，正在审核中'],
        ['[UNDER_REVIEW]', '这个网站已有其他用户提交，正在审核中'],
        ['[BAD_URL] 网址不能是内网地址', '网址不能是内网地址'],
        ['[BAD_URL]', '请输入有效的网址'],
        ['[RATE_LIMIT] 一分钟后再试', '一分钟后再试'],
        ['[RATE_LIMIT]', '操作太频繁，请稍后再试'],
        ['[SOMETHING_ELSE] 云端说不行', '云端说不行'],
        ['[UNKNOWN]', '操作失败，请稍后再试'],
        ['[BAD_INPUT]第一行\n第二行', '第一行\n第二行'],
        ['[UNKNOWN] error sending request', 'error sending request'],
        ['[Bad] 小写代码不算', '[Bad] 小写代码不算'],
        ['', '操作失败，请稍后再试'],
        ['   ', '操作失败，请稍后再试'],
        ['云函数 HTTP 错误 (searchWebsites): 502', NETWORK],
        ['云函数 http 错误 (x): 500', NETWORK],
        ['云函数请求失败 (userWebsiteApi): timed out', NETWORK],
        ['读取云函数响应失败 (x): reset', NETWORK],
        ['云函数响应不是合法 JSON (x): eof; body=', NETWORK],
        ['云函数响应反序列化失败 (x): missing field; body={}', NETWORK],
        ['PostgREST 请求失败: 500', NETWORK],
        ['postgrest down', NETWORK],
        ['Auth 请求失败: 401', NETWORK],
        ['error sending request for url', NETWORK],
        ['ERROR SENDING REQUEST', NETWORK],
        ['Failed to Fetch', NETWORK],
        ['NetworkError when attempting', NETWORK],
        ['operation TIMEOUT', NETWORK],
        ['这个网站暂时不能添加', '这个网站暂时不能添加'],
        ['  前后有空格  ', '前后有空格'],
    ])('%j → %j', (text, shown) => {
        expect(describeNativeError(text)).toBe(shown);
    });

    it('reads the message of error objects and makes other values text', () => {
        expect(describeNativeError(new Error('[NEED_LOGIN] 请先登录'))).toBe('请先登录');
        expect(describeNativeError(new Error('站点 id 不能为空'))).toBe('站点 id 不能为空');
        expect(describeNativeError({ message: 'fetch failed' })).toBe(NETWORK);
        expect(describeNativeError(null)).toBe('操作失败，请稍后再试');
        expect(describeNativeError(undefined)).toBe('操作失败，请稍后再试');
        expect(describeNativeError(404)).toBe('404');
    });
});
