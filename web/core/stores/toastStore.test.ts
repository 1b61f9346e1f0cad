import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { classifyToast, showToast, TOAST_MS, useToastLine, useToastStore } from './toastStore';

beforeEach(() => {
    useToastStore.setState(useToastStore.getInitialState());
});

afterEach(() => {
    vi.useRealTimers();
});

describe('classifyToast', () => {
    it.each([
        ['更新失败，请稍后再试', 'error'],
        ['请先登录', 'error'],
        ['  最多 5 个  ', 'error'],
        // failure words win over the success words beside them
        ['Alt+Space 已被占用，换一个快捷键后再试', 'error'],
        ['验证码已失效，请重新发送', 'error'],
        ['验证失败次数过多，请重新获取验证码', 'error'],
        ['更新服务器暂时不可用，请稍后再试', 'error'],
        ['已保存，但无法同步', 'error'],
        ['本地存储已满，未同步的内容可能丢失', 'error'],
        ['更新出错', 'error'],
        ['保存错误', 'error'],
        ['已是最新版本', 'success'],
        ['保存好了', 'success'],
        ['目录已更新到 v2', 'success'],
        ['新版本就绪', 'success'],
        ['欢迎回来', 'default'],
        ['欢迎加入 Zemlo', 'default'],
        ['', 'default'],
    ])('%s is %s', (text, kind) => {
        expect(classifyToast(text)).toBe(kind);
    });
});

describe('the toast line', () => {
    beforeEach(() => {
        vi.useFakeTimers();
    });

    const advance = (ms: number) =>
        act(() => {
            vi.advanceTimersByTime(ms);
        });

    it('shows a text 2,800 ms; a newer text runs from its own start', () => {
        const { result } = renderHook(() => useToastLine());
        act(() => showToast('已保存'));
        expect(result.current).toEqual({ text: '已保存', kind: 'success' });

        advance(2_000);
        act(() => showToast('保存失败'));
        advance(TOAST_MS - 1);
        expect(result.current).toEqual({ text: '保存失败', kind: 'error' });
        advance(1);
        expect(result.current).toBeNull();
        expect(useToastStore.getState().text).toBeNull();
    });

    it('the same text shown again restarts its time', () => {
        const { result } = renderHook(() => useToastLine());
        act(() => showToast('欢迎回来'));
        advance(2_000);
        act(() => showToast('欢迎回来'));
        advance(2_000);
        expect(result.current?.text).toBe('欢迎回来');
        advance(800);
        expect(result.current).toBeNull();
    });

    it('while held it is neither shown nor cleared; its time starts on release', () => {
        const { result, rerender } = renderHook(({ held }) => useToastLine(held), {
            initialProps: { held: true },
        });
        act(() => showToast('检查更新失败'));
        advance(10_000);
        expect(result.current).toBeNull();
        expect(useToastStore.getState().text).toBe('检查更新失败');

        rerender({ held: false });
        expect(result.current).toEqual({ text: '检查更新失败', kind: 'error' });
        advance(TOAST_MS - 1);
        expect(result.current).not.toBeNull();
        advance(1);
        expect(result.current).toBeNull();
    });
});
