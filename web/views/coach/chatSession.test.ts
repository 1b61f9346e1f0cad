import { afterEach, describe, expect, it, vi } from 'vitest';
import {
    CHAT_OWNER_KEY,
    CHAT_SESSION_KEY,
    chatErrorText,
    memoText,
    readConversation,
    readOwner,
    writeConversation,
} from './chatSession';

afterEach(() => {
    sessionStorage.clear();
    vi.restoreAllMocks();
});

describe('chatErrorText', () => {
    it.each([
        ['网络错误', '网络开小差了，稍后再试'],
        ['[NEED_LOGIN] 请先登录', '网络开小差了，稍后再试'],
        [new Error('请先登录'), '先登录才能继续聊'],
        [new Error(' [今天额度用完了] '), '今天额度用完了'],
        [new Error('服务 502 了'), '网络开小差了，稍后再试'],
        [new Error('服务 5020 了'), '服务 5020 了'],
        [new Error('请求 Error 了'), '网络开小差了，稍后再试'],
        [new Error('bad request 中'), '网络开小差了，稍后再试'],
        [new Error('plain english'), '网络开小差了，稍后再试'],
        [{ message: '对象里的话' }, '对象里的话'],
        [null, '网络开小差了，稍后再试'],
    ])('%o → %s', (failure, shown) => {
        expect(chatErrorText(failure)).toBe(shown);
    });
});

describe('the stored conversation', () => {
    it.each([
        ['no key', null],
        ['broken JSON', '{'],
        ['not a list', '{"role":"user"}'],
    ])('reads %s as an empty chat', (_, raw) => {
        if (raw !== null) sessionStorage.setItem(CHAT_SESSION_KEY, raw);
        expect(readConversation()).toEqual([]);
    });

    it('keeps readable entries only, trimmed, with their action lists', () => {
        sessionStorage.setItem(
            CHAT_SESSION_KEY,
            JSON.stringify([
                { role: ' user ', content: ' 问 ' },
                { role: 'assistant', content: '答', actions: [{ type: 'complete_todo', memoId: 'm1' }] },
                { role: 'assistant', content: '答2', actions: 'x' },
                { role: 'system', content: '不算' },
                { role: 'user', content: '  ' },
                7,
                null,
            ]),
        );
        expect(readConversation()).toEqual([
            { role: 'user', content: '问' },
            { role: 'assistant', content: '答', actions: [{ type: 'complete_todo', memoId: 'm1' }] },
            { role: 'assistant', content: '答2' },
        ]);
    });

    it('stores the owner beside the chat, removes both for an empty chat and reports a refusing storage', () => {
        expect(writeConversation([{ role: 'user', content: 'a' }], 'u1')).toBe(true);
        expect(sessionStorage.getItem(CHAT_SESSION_KEY)).toBe('[{"role":"user","content":"a"}]');
        expect(readOwner()).toBe('u1');
        writeConversation([{ role: 'user', content: 'a' }]);
        expect(readOwner()).toBe('');
        writeConversation([], 'u1');
        expect([sessionStorage.getItem(CHAT_SESSION_KEY), sessionStorage.getItem(CHAT_OWNER_KEY)]).toEqual([null, null]);
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
            throw new Error('QuotaExceededError');
        });
        expect(writeConversation([{ role: 'user', content: 'b' }], 'u1')).toBe(false);
    });
});

describe('memoText', () => {
    it.each([
        [' 问题 ', ' 回答 ', '【我】：问题\n\n【Zemlo】：回答'],
        ['', '回答', '回答'],
        ['  ', ' 回答 ', '回答'],
    ])('(%s, %s)', (question, reply, memo) => {
        expect(memoText(question, reply)).toBe(memo);
    });
});
