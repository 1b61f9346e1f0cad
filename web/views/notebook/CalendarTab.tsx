import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useAuthStore } from '../../core/stores/authStore';
import { showToast } from '../../core/stores/toastStore';
import { localToday } from '../../core/work/dates';
import { isTempId } from '../../core/work/ids';
import { useWorkStore } from '../../core/work/workStore';
import { holidayOverview, todayLunarInfo } from '../dates';
import { networkErrorText } from '../panel';
import { DueTodoCard } from './DueTodoCard';
import { HolidayCard } from './HolidayCard';
import { periodInfo } from './period';
import { PeriodCard } from './PeriodCard';
import { ReminderCard } from './ReminderCard';
import { dueTodos, reminderMatches, reminderRows, searchQuery, todoMatches } from './reminderView';
import { TodayCard } from './TodayCard';
import { usePendingIds } from './UnsyncedBadge';
import { WorkdayCalculator } from './WorkdayCalculator';
import { WorldClockCard } from './WorldClockCard';

export const CLOCK_TICK_MS = 30_000;

const work = () => useWorkStore.getState();

/** Loads reminders and todos when the tab opens; gives which of the two still wait. */
function useCalendarOpening(uid: string | null) {
    const [loading, setLoading] = useState({ reminders: false, todos: false });

    useLayoutEffect(() => {
        if (uid === null) return undefined;
        let mounted = true;
        const { hadCountdowns, hadMemos } = work().hydrate(uid);
        setLoading({ reminders: !hadCountdowns, todos: !hadMemos });
        const load = (sync: () => Promise<void>, cached: boolean, part: 'reminders' | 'todos') =>
            sync()
                .catch(() => {
                    if (mounted && !cached) showToast(networkErrorText);
                })
                .finally(() => {
                    if (mounted) setLoading((was) => ({ ...was, [part]: false }));
                });
        void (async () => {
            await work().flushOutbox();
            await Promise.all([
                load(() => work().syncCountdowns(uid), hadCountdowns, 'reminders'),
                load(() => work().syncMemos(uid, 'todo'), hadMemos, 'todos'),
            ]);
        })();
        return () => {
            mounted = false;
        };
    }, [uid]);

    return loading;
}

/** The calendar tab: today, holidays, reminders, due todos and three small tools. */
export function CalendarTab({ onGoTodo }: { onGoTodo?: () => void }) {
    const rawUid = useAuthStore((state) => state.user?.uid ?? null);
    const uid = rawUid !== null && rawUid.trim() !== '' ? rawUid : null;
    // Fixed for as long as the tab is open.
    const [today] = useState(() => localToday());
    const [lunar] = useState(() => todayLunarInfo());
    const [overview] = useState(() => holidayOverview(today));
    const [period] = useState(() => periodInfo());
    const [now, setNow] = useState(() => new Date());
    const [search, setSearch] = useState('');
    const loading = useCalendarOpening(uid);
    const countdowns = useWorkStore((state) => state.countdowns);
    const todos = useWorkStore((state) => state.memosTodo);
    const isPending = usePendingIds();

    useEffect(() => {
        const timer = window.setInterval(() => setNow(new Date()), CLOCK_TICK_MS);
        return () => window.clearInterval(timer);
    }, []);

    const rows = useMemo(() => reminderRows(countdowns, today), [countdowns, today]);
    // The window of due todos moves with the clock, not with the tab's today.
    const due = useMemo(() => {
        const current = localToday();
        return { from: current, todos: dueTodos(todos, current) };
    }, [todos]);
    const query = searchQuery(search);

    // A recurring reminder's stored date follows its current occurrence, once per opening.
    const rewritten = useRef(new Set<string>());
    useEffect(() => {
        if (uid === null) return;
        for (const { reminder, recurrence, occurrence } of rows) {
            if (recurrence === 'once' || reminder.targetDate === occurrence.remindYmd) continue;
            if (isTempId(reminder.id) || rewritten.current.has(reminder.id)) continue;
            rewritten.current.add(reminder.id);
            work().enqueueUpdateCountdown(uid, reminder.id, { targetDate: occurrence.remindYmd });
        }
    }, [rows, uid]);

    return (
        <div className="flex flex-col gap-2.5">
            <TodayCard lunar={lunar} search={search} onSearch={setSearch} />
            <HolidayCard overview={overview} />
            <ReminderCard
                uid={uid}
                today={today}
                loading={loading.reminders}
                rows={rows}
                shown={rows.filter((row) => reminderMatches(row.reminder, query))}
                isPending={isPending}
            />
            <DueTodoCard
                uid={uid}
                today={due.from}
                loading={loading.todos}
                due={due.todos}
                shown={due.todos.filter((todo) => todoMatches(todo, query))}
                isPending={isPending}
                onGoTodo={onGoTodo}
            />
            <WorkdayCalculator today={today} />
            <WorldClockCard now={now} />
            <PeriodCard period={period} />
        </div>
    );
}

export default CalendarTab;
