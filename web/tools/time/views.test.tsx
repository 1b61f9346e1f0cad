import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ToolProps } from '../kit';
import DateTimezone from './DateTimezone';
import Timer from './Timer';
import Timestamp from './Timestamp';
import WorldClock from './WorldClock';

describe('clock tools', () => {
    beforeEach(() => {
        vi.useFakeTimers();
        vi.setSystemTime(Date.UTC(2026, 6, 1, 4, 0, 58));
    });
    afterEach(() => vi.useRealTimers());

    const tick = (ms: number) =>
        act(() => {
            vi.advanceTimersByTime(ms);
        });

    it('moves the world clock every second', () => {
        render(<WorldClock />);
        const rows = () => screen.getAllByRole('listitem').map((row) => row.textContent);
        expect(rows()).toEqual([
            '上海12:00:58',
            '东京13:00:58',
            '伦敦05:00:58',
            '纽约00:00:58',
            '洛杉矶21:00:58',
            'UTC04:00:58',
        ]);
        tick(2000);
        expect(rows()[0]).toBe('上海12:01:00');
    });

    it('shows the current Unix seconds, updated every second', () => {
        render(<Timestamp layout="embedded" />);
        expect(screen.getByTestId('now-seconds').textContent).toBe('1782878458');
        tick(1000);
        expect(screen.getByTestId('now-seconds').textContent).toBe('1782878459');
    });

    it('counts down to 00:00 and holds there; count-up starts at 00:00', () => {
        render(<Timer />);
        const display = () => screen.getByRole('timer').textContent;
        fireEvent.click(screen.getByRole('button', { name: '开始' }));
        tick(3000);
        expect(display()).toBe('00:57');
        fireEvent.click(screen.getByRole('button', { name: '暂停' }));
        tick(5000);
        expect(display()).toBe('00:57');
        fireEvent.click(screen.getByRole('button', { name: '开始' }));
        tick(120_000);
        expect(display()).toBe('00:00');
        expect(screen.getByRole('button', { name: '暂停' })).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: '换成计时' }));
        expect(display()).toBe('00:00');
        fireEvent.click(screen.getByRole('button', { name: '开始' }));
        tick(61_000);
        expect(display()).toBe('01:01');
        fireEvent.click(screen.getByRole('button', { name: '重置' }));
        expect(display()).toBe('00:00');
    });

    it('shows the time gone since the start when its redraws come late', () => {
        render(<Timer />);
        const display = () => screen.getByRole('timer').textContent;
        fireEvent.click(screen.getByRole('button', { name: '开始' }));
        // a hidden page runs no timer for 45 s, then one redraw comes
        vi.setSystemTime(Date.now() + 45_000);
        tick(1000);
        expect(display()).toBe('00:14');
        fireEvent.click(screen.getByRole('button', { name: '暂停' }));
        vi.setSystemTime(Date.now() + 600_000);
        tick(5000);
        expect(display()).toBe('00:14');
    });

    it.each([
        ['world-clock', WorldClock],
        ['timestamp', Timestamp],
        ['date-timezone', DateTimezone],
        ['timer', Timer],
    ] as [string, ComponentType<ToolProps>][])('%s stops its intervals when it closes', (_, Tool) => {
        const { unmount } = render(<Tool layout="embedded" />);
        const start = screen.queryByRole('button', { name: '开始' });
        if (start) fireEvent.click(start);
        expect(vi.getTimerCount()).toBeGreaterThan(0);
        unmount();
        expect(vi.getTimerCount()).toBe(0);
    });

    it('starts 起点 from a date the panel hands over, and computes the difference', () => {
        render(<DateTimezone layout="embedded" initialInput=" 2026-06-29T04:00:58Z " />);
        expect((screen.getByLabelText('起点') as HTMLInputElement).value).toBe('2026-06-29T04:00:58Z');
        expect((screen.getByLabelText('终点') as HTMLInputElement).value).toBe('2026-07-01');
        fireEvent.click(screen.getByRole('button', { name: '计算差' }));
        expect(screen.getByRole('status').textContent).toBe('相差 1 天 19 小时 59 分钟（终点在起点之后）');
        fireEvent.click(screen.getByRole('button', { name: '重置' }));
        expect((screen.getByLabelText('起点') as HTMLInputElement).value).toBe('2026-07-01');
        expect(screen.queryByRole('status')).toBeNull();
    });
});
