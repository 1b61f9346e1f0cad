import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell, type ShellCall } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { invokeAuthSendEmailCode } from './authSendEmailCode';
import { invokeAuthVerifyEmailCode } from './authVerifyEmailCode';
import { invokeCreateMemo } from './createMemo';
import { invokeDeleteMemo } from './deleteMemo';
import { invokeGetBookmarks } from './getBookmarks';
import { invokeGetMemos } from './getMemos';
import { invokeGetNews } from './getNews';
import { invokeGetUserProfile, signedOutProfile } from './getUserProfile';
import { invokeListWebsiteCategories } from './listWebsiteCategories';
import {
    invokeManageCountdownsCreate,
    invokeManageCountdownsDelete,
    invokeManageCountdownsList,
    invokeManageCountdownsUpdate,
} from './manageCountdowns';
import {
    invokeManageGoalsCreate,
    invokeManageGoalsDelete,
    invokeManageGoalsList,
    invokeManageGoalsUpdate,
} from './manageGoals';
import {
    invokeManageReviewsCreate,
    invokeManageReviewsList,
    invokeManageReviewsUpdate,
} from './manageReviews';
import { invokeRecommendResourcesInvalidate } from './recommendResources';
import { invokeSpeakCached } from './speakCached';
import { invokeSpeakUrl } from './speakUrl';
import { invokeStopSpeaking } from './stopSpeaking';
import { invokeUpdateMemo } from './updateMemo';
import { invokeUpdateUserProfile } from './updateUserProfile';

let shell: FakeShell;

beforeEach(() => {
    shell = installFakeShell();
    for (const cmd of [
        'get_news',
        'get_memos',
        'create_memo',
        'update_memo',
        'delete_memo',
        'manage_countdowns',
        'manage_goals',
        'manage_reviews',
        'get_bookmarks',
        'get_user_profile',
        'update_user_profile',
        'list_website_categories',
        'stop_speaking',
        'speak_cached',
        'speak_url',
        'recommend_resources',
        'auth_send_email_code',
        'auth_verify_email_code',
    ]) {
        shell.answer(cmd, { sent: cmd });
    }
});

afterEach(() => {
    shell.uninstall();
    signIn(null);
    vi.restoreAllMocks();
});

const call = (cmd: string, args: Record<string, unknown>): ShellCall => ({ cmd, args });

describe('get_news arguments', () => {
    it.each([
        ['no options: limit 80', undefined, { limit: 80 }],
        ['limit 0 is raised to 1', { limit: 0 }, { limit: 1 }],
        ['limit 250 is cut to 100', { limit: 250 }, { limit: 100 }],
        ['limit 12.7 is rounded down', { limit: 12.7 }, { limit: 12 }],
        ['a limit that is no number falls back to 80', { limit: Number.NaN }, { limit: 80 }],
        ['null limit is the default', { limit: null }, { limit: 80 }],
        [
            'set fields in order, trimmed where they identify',
            {
                topics: ['ai'],
                skipRelated: true,
                occupations: ['dev'],
                uid: '  u9 ',
                edition: 'morning',
                editionDate: ' 2025-03-01 ',
                region: 'cn',
                limit: 20,
            },
            {
                limit: 20,
                region: 'cn',
                editionDate: '2025-03-01',
                edition: 'morning',
                uid: 'u9',
                occupations: ['dev'],
                topics: ['ai'],
                skipRelated: true,
            },
        ],
        [
            'empty lists are sent; blank texts and a false skipRelated are not',
            {
                occupations: [],
                topics: [],
                editionDate: '   ',
                uid: ' ',
                region: '',
                skipRelated: false,
            },
            { limit: 80, occupations: [], topics: [] },
        ],
    ])('%s', async (_name, options, args) => {
        await invokeGetNews(options);
        expect(shell.calls).toEqual([call('get_news', args)]);
        expect(Object.keys(shell.calls[0]!.args)).toEqual(Object.keys(args));
    });

    it('never fills in the signed-in user', async () => {
        signIn('u1');
        await invokeGetNews({});
        expect(shell.calls[0]!.args).toEqual({ limit: 80 });
    });
});

// Each row: whether someone is signed in as "u1", the call, and the one call expected
// (null: the wrapper answers by itself and sends nothing).
type Row = [string, boolean, () => Promise<unknown>, ShellCall | null, unknown?];

const rows: Row[] = [
    // reads answer signed-out callers themselves
    ['get_memos signed out', false, () => invokeGetMemos(), null, { items: [], hasMore: false }],
    [
        'get_memos signed in',
        true,
        () => invokeGetMemos(),
        call('get_memos', { uid: 'u1', offset: 0, kind: null }),
    ],
    [
        'get_memos offset -3.5',
        true,
        () => invokeGetMemos(undefined, -3.5, 'todo'),
        call('get_memos', { uid: 'u1', offset: 0, kind: 'todo' }),
    ],
    [
        'get_memos offset 20.9',
        true,
        () => invokeGetMemos('u2', 20.9, 'note'),
        call('get_memos', { uid: 'u2', offset: 20, kind: 'note' }),
    ],
    [
        'get_memos with a uid while signed out',
        false,
        () => invokeGetMemos('u2'),
        call('get_memos', { uid: 'u2', offset: 0, kind: null }),
    ],
    [
        'get_memos with a null uid while signed in',
        true,
        () => invokeGetMemos(null),
        null,
        { items: [], hasMore: false },
    ],
    [
        'get_memos with a blank uid',
        true,
        () => invokeGetMemos('  '),
        null,
        { items: [], hasMore: false },
    ],
    ['countdown list signed out', false, () => invokeManageCountdownsList(), null, { items: [] }],
    [
        'countdown list',
        true,
        () => invokeManageCountdownsList(),
        call('manage_countdowns', { action: 'list', uid: 'u1' }),
    ],
    ['goal list signed out', false, () => invokeManageGoalsList(), null, { items: [] }],
    [
        'goal list',
        true,
        () => invokeManageGoalsList(),
        call('manage_goals', { action: 'list', uid: 'u1' }),
    ],
    ['review list signed out', false, () => invokeManageReviewsList(), null, { items: [] }],
    [
        'review list with filters',
        true,
        () => invokeManageReviewsList(undefined, { periodType: '', goalId: 'g1' }),
        call('manage_reviews', { action: 'list', uid: 'u1', goalId: 'g1' }),
    ],
    ['bookmarks signed out', false, () => invokeGetBookmarks(), null, { items: [] }],
    ['bookmarks', true, () => invokeGetBookmarks(), call('get_bookmarks', { uid: 'u1' })],
    ['profile signed out', false, () => invokeGetUserProfile(), null, signedOutProfile()],
    ['profile', true, () => invokeGetUserProfile(), call('get_user_profile', { uid: 'u1' })],
    [
        'categories signed out',
        false,
        () => invokeListWebsiteCategories(),
        call('list_website_categories', {}),
        [],
    ],
    ['stop speaking', false, () => invokeStopSpeaking(), call('stop_speaking', {})],
    [
        'speak cached, text trimmed',
        false,
        () => invokeSpeakCached('  发生了什么。\n '),
        call('speak_cached', { text: '发生了什么。' }),
    ],
    [
        'speak url, url and hash trimmed',
        false,
        () => invokeSpeakUrl(' https://a/b.mp3 ', ' h1 '),
        call('speak_url', { url: 'https://a/b.mp3', textHash: 'h1' }),
    ],
    [
        'speak url, blank or missing hash sent as null',
        false,
        () => invokeSpeakUrl('http://a/b.mp3', '  '),
        call('speak_url', { url: 'http://a/b.mp3', textHash: null }),
    ],
    [
        'speak url without a hash',
        false,
        () => invokeSpeakUrl('http://a/b.mp3'),
        call('speak_url', { url: 'http://a/b.mp3', textHash: null }),
    ],
    // writes
    [
        'create memo with defaults',
        true,
        () => invokeCreateMemo({ content: '买菜' }),
        call('create_memo', {
            uid: 'u1',
            content: '买菜',
            intentType: 'note',
            dueDate: null,
            goalId: null,
        }),
    ],
    [
        'create memo with a uid while signed out',
        false,
        () =>
            invokeCreateMemo({
                uid: 'u2',
                content: 'x',
                intentType: 'todo',
                dueDate: '2025-01-02',
                goalId: 'g',
            }),
        call('create_memo', {
            uid: 'u2',
            content: 'x',
            intentType: 'todo',
            dueDate: '2025-01-02',
            goalId: 'g',
        }),
    ],
    [
        'update memo, dueDate null kept',
        true,
        () => invokeUpdateMemo({ id: 'm1', dueDate: null }),
        call('update_memo', { id: 'm1', uid: 'u1', dueDate: null }),
    ],
    [
        'update memo, absent keys left out',
        true,
        () => invokeUpdateMemo({ id: 'm1', isDone: true }),
        call('update_memo', { id: 'm1', uid: 'u1', isDone: true }),
    ],
    [
        'update memo, every field',
        true,
        () =>
            invokeUpdateMemo({
                id: 'm1',
                content: 'c',
                isDone: false,
                dueDate: '2025-01-01',
                goalId: null,
            }),
        call('update_memo', {
            id: 'm1',
            uid: 'u1',
            content: 'c',
            isDone: false,
            dueDate: '2025-01-01',
            goalId: null,
        }),
    ],
    [
        'delete memo',
        true,
        () => invokeDeleteMemo('m1'),
        call('delete_memo', { id: 'm1', uid: 'u1' }),
    ],
    [
        'create countdown with defaults',
        true,
        () =>
            invokeManageCountdownsCreate({
                title: 't',
                targetDate: '2025-05-01',
                category: 'life',
            }),
        call('manage_countdowns', {
            action: 'create',
            uid: 'u1',
            title: 't',
            targetDate: '2025-05-01',
            category: 'life',
            recurrence: 'once',
            rule: {},
            notes: '',
        }),
    ],
    [
        'update countdown, given fields only',
        true,
        () => invokeManageCountdownsUpdate({ id: 'c1', rule: { day: 3 }, category: null }),
        call('manage_countdowns', {
            action: 'update',
            uid: 'u1',
            id: 'c1',
            category: null,
            rule: { day: 3 },
        }),
    ],
    [
        'delete countdown',
        true,
        () => invokeManageCountdownsDelete('c1', 'u3'),
        call('manage_countdowns', { action: 'delete', uid: 'u3', id: 'c1' }),
    ],
    [
        'create goal with defaults',
        true,
        () => invokeManageGoalsCreate({ title: 'g' }),
        call('manage_goals', {
            action: 'create',
            uid: 'u1',
            title: 'g',
            periodType: 'month',
            deadline: null,
            keyResults: [],
            sortOrder: 0,
        }),
    ],
    [
        'update goal',
        true,
        () =>
            invokeManageGoalsUpdate({
                id: 'g1',
                status: 'done',
                deadline: null,
                matchConcepts: [],
            }),
        call('manage_goals', {
            action: 'update',
            uid: 'u1',
            id: 'g1',
            deadline: null,
            status: 'done',
            matchConcepts: [],
        }),
    ],
    [
        'delete goal',
        true,
        () => invokeManageGoalsDelete('g1'),
        call('manage_goals', { action: 'delete', uid: 'u1', id: 'g1' }),
    ],
    [
        'create review with defaults',
        true,
        () => invokeManageReviewsCreate({ periodType: 'week', periodStart: 'a', periodEnd: 'b' }),
        call('manage_reviews', {
            action: 'create',
            uid: 'u1',
            periodType: 'week',
            periodStart: 'a',
            periodEnd: 'b',
            content: '',
            goalId: null,
            status: 'draft',
        }),
    ],
    [
        'update review, null aiContent kept',
        true,
        () => invokeManageReviewsUpdate({ id: 'r1', aiContent: null }),
        call('manage_reviews', { action: 'update', uid: 'u1', id: 'r1', aiContent: null }),
    ],
    [
        'update profile',
        true,
        () => invokeUpdateUserProfile({ topics: ['ai'], languagePreference: 'en' }),
        call('update_user_profile', {
            uid: 'u1',
            email: null,
            topics: ['ai'],
            languagePreference: 'en',
        }),
    ],
    [
        'send e-mail code',
        false,
        () => invokeAuthSendEmailCode('a@b.c'),
        call('auth_send_email_code', { email: 'a@b.c' }),
    ],
    [
        'verify e-mail code',
        false,
        () => invokeAuthVerifyEmailCode('v1', '123456', 'a@b.c'),
        call('auth_verify_email_code', { verificationId: 'v1', code: '123456', email: 'a@b.c' }),
    ],
];

describe('wrapper arguments', () => {
    it.each(rows)('%s', async (_name, signedIn, run, expected, answer) => {
        signIn(signedIn ? 'u1' : null);
        const result = await run();
        expect(shell.calls).toEqual(expected === null ? [] : [expected]);
        if (answer !== undefined) expect(result).toEqual(answer);
    });

    it.each([
        ['create memo', () => invokeCreateMemo({ content: 'x' })],
        ['update memo', () => invokeUpdateMemo({ id: 'm1', isDone: true })],
        ['delete memo', () => invokeDeleteMemo('m1')],
        ['create countdown', () => invokeManageCountdownsCreate({ title: 't', targetDate: 'd' })],
        ['update countdown', () => invokeManageCountdownsUpdate({ id: 'c1', title: 't' })],
        ['delete countdown', () => invokeManageCountdownsDelete('c1')],
        ['create goal', () => invokeManageGoalsCreate({ title: 'g' })],
        ['update goal', () => invokeManageGoalsUpdate({ id: 'g1', title: 'g' })],
        ['delete goal', () => invokeManageGoalsDelete('g1', null)],
        [
            'create review',
            () => invokeManageReviewsCreate({ periodType: 'w', periodStart: 'a', periodEnd: 'b' }),
        ],
        ['update review', () => invokeManageReviewsUpdate({ id: 'r1', content: 'c' })],
        ['update profile', () => invokeUpdateUserProfile({ topics: [] })],
    ])(
        'a signed-out %s without a uid rejects with an error object and sends nothing',
        async (_name, run) => {
            signIn(null);
            const failure = await run().catch((error: unknown) => error);
            expect(failure).toBeInstanceOf(Error);
            expect((failure as Error).message).toBe('请先登录');
            expect(shell.calls).toEqual([]);
        },
    );

    it.each([
        ['speak cached with a blank text', () => invokeSpeakCached(' \n '), '朗读内容为空'],
        ['speak url with a blank url', () => invokeSpeakUrl('  ', 'h1'), '云端音频地址为空'],
    ])('%s throws without a call', async (_name, run, message) => {
        const failure = await run().catch((error: unknown) => error);
        expect(failure).toBeInstanceOf(Error);
        expect((failure as Error).message).toBe(message);
        expect(shell.calls).toEqual([]);
    });

    it('hands a native rejection through unchanged', async () => {
        signIn('u1');
        shell.reject('create_memo', '[NEED_LOGIN] 请先登录');
        await expect(invokeCreateMemo({ content: 'x' })).rejects.toBe('[NEED_LOGIN] 请先登录');
    });
});

describe('website categories', () => {
    it.each([
        [
            'the items of the answer',
            { items: [{ id: 'dev' }, { id: 'dev__web' }] },
            [{ id: 'dev' }, { id: 'dev__web' }],
        ],
        ['no items', {}, []],
        ['items that are not a list', { items: null }, []],
        ['a bare list', [{ id: 'dev' }], []],
    ])('resolves with %s', async (_name, answer, expected) => {
        shell.answer('list_website_categories', answer);
        await expect(invokeListWebsiteCategories()).resolves.toEqual(expected);
    });
});

describe('recommendation cache invalidation', () => {
    it('sends nothing without a user and fires without waiting when there is one', async () => {
        signIn(null);
        invokeRecommendResourcesInvalidate();
        expect(shell.calls).toEqual([]);

        signIn('u1');
        invokeRecommendResourcesInvalidate();
        invokeRecommendResourcesInvalidate('u7');
        expect(shell.calls).toEqual([
            call('recommend_resources', { uid: 'u1', action: 'invalidate' }),
            call('recommend_resources', { uid: 'u7', action: 'invalidate' }),
        ]);
    });

    it('only logs a failure', async () => {
        signIn('u1');
        shell.reject('recommend_resources', '网络错误');
        const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
        expect(invokeRecommendResourcesInvalidate()).toBeUndefined();
        await vi.waitFor(() =>
            expect(warn).toHaveBeenCalledWith('invalidateRecommendCache failed', '网络错误'),
        );
    });
});
