import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Cron from './Cron';
import CronBuilder from './CronBuilder';

describe('cron views', () => {
    afterEach(() => {
        vi.useRealTimers();
        vi.restoreAllMocks();
    });

    it('explains an expression and asks for five fields otherwise', () => {
        render(<Cron />);
        expect(screen.getByRole('list', { name: '字段说明' }).textContent).toContain('周：周一');
        fireEvent.change(screen.getByLabelText('Cron 表达式'), { target: { value: '0 9 *' } });
        expect(screen.getByText('写成 5 段：分 时 日 月 周')).toBeTruthy();
    });

    it('starts with the workday preset, turns custom when edited and shows the first failure', () => {
        render(<CronBuilder />);
        expect(screen.getByRole('radio', { name: '工作日 09:00' }).getAttribute('aria-checked')).toBe('true');
        expect(screen.getByText('0 9 * * 1-5')).toBeTruthy();
        expect(screen.getByText('09:00 · 周一至周五')).toBeTruthy();
        expect(screen.getByRole('list', { name: '接下来 5 次' }).children).toHaveLength(5);

        fireEvent.change(screen.getByLabelText('分钟'), { target: { value: '60' } });
        expect(screen.getByRole('radio', { name: '自定义' }).getAttribute('aria-checked')).toBe('true');
        expect(screen.getByRole('alert').textContent).toBe('分钟须在 0–59（当前 60）');
        expect(screen.queryByRole('button', { name: '复制表达式' })).toBeNull();

        fireEvent.click(screen.getByRole('radio', { name: '每 15 分钟' }));
        expect((screen.getByLabelText('分钟') as HTMLInputElement).value).toBe('*/15');
        expect(screen.getByText('每 15 分钟', { selector: 'p' })).toBeTruthy();
        fireEvent.click(screen.getByRole('radio', { name: '自定义' }));
        expect((screen.getByLabelText('分钟') as HTMLInputElement).value).toBe('*/15');
    });

    it('lists runs that read alike at a clock change as separate entries', () => {
        vi.useFakeTimers({ toFake: ['Date'] });
        vi.setSystemTime(new Date(2026, 9, 31, 12));
        const problems = vi.spyOn(console, 'error').mockImplementation(() => undefined);
        render(<CronBuilder />);
        fireEvent.change(screen.getByLabelText('分钟'), { target: { value: '30' } });
        fireEvent.change(screen.getByLabelText('小时'), { target: { value: '1' } });
        fireEvent.change(screen.getByLabelText('星期'), { target: { value: '*' } });
        const runs = screen.getByRole('list', { name: '接下来 5 次' }).children;
        expect(runs).toHaveLength(5);
        expect(runs[0]!.textContent).toBe('2026-11-01 01:30:00');
        expect(problems).not.toHaveBeenCalled();
    });
});
