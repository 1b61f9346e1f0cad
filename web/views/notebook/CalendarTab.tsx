import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { whenIdle } from '../../core/loadable';
import { useAuthStore } from '../../core/stores/authStore';
import { showToast } from '../../core/stores/toastStore';
import { localToday } from '../../core/work/dates';
import { isTempId } from '../../core/work/ids';
import { useWorkStore } from '../../core/work/workStore';
import { holidayOverview, parseIsoDate, todayLunarInfo, type HolidayOverview, type LunarDayInfo } from '../dates';
import { networkErrorText } from '../panel';
import { DueTodoCard } from './DueTodoCard';
import { HolidayCard } from './HolidayCard';
import { periodInfo, type PeriodInfo } from './period';
import { PeriodCard } from './PeriodCard';
import { ReminderCard } from './ReminderCard';
import { dueTodos, reminderMatches, reminderRows, searchQuery, todoMatches } from './reminderView';
import { TodayCard } from './TodayCard';
import { usePendingIds } from './UnsyncedBadge';
import { WorkdayCalculator } from './WorkdayCalculator';
import { WorldClockCard } from './WorldClockCard';

export const CLOCK_TICK_MS = 30_000;

const work = () => useWorkStore.getState();

interface DayFacts {
    lunar: LunarDayInfo;
    overview: HolidayOverview;
    period: PeriodInfo;
}

// The day's lines, worked out once a day: the tab drawn ahead of use leaves them to its first opening.
let dayFacts: { day: string; facts: DayFacts } | null = null;

function factsOf(today: string): DayFacts {
    if (dayFacts?.day !== today) {
        const { year, month, day } = parseIsoDate(today);
        const midnight = new Date(year, month - 1, day);
        dayFacts = {
            day: today,
            facts: {
                lunar: todayLunarInfo(midnight),
                overview: holidayOverview(today),
                period: periodInfo(midnight),
            },
        };
    }
    return dayFacts.facts;
}

/** Loads reminders and todos when the tab opens; gives which of the two still wait. */
function useCalendarOpening(uid: string | null) {
    const [loading, setLoading] = useState({ reminders: false, todos: false });

    useLayoutEffect(() => {
        if (uid === null) return undefined;
        let mounted = true;
        const { hadCountdowns, hadMemos } = work().hydrate(uid);
        const waiting = { reminders: !hadCountdowns, todos: !hadMemos };
        // Decided before the first frame, so an empty list never shows before its loading state.
        setLoading((was) => (was.reminders === waiting.reminders && was.todos === waiting.todos ? was : waiting));
        const load = (sync: () => Promise<void>, cached: boolean, part: 'reminders' | 'todos') =>
            sync()
                .catch(() => {
                    if (mounted && !cached) showToast(networkErrorText);
                })
                .finally(() => {
                    if (mounted) setLoading((was) => ({ ...was, [part]: false }));
                });
        // The cached lists are on screen already; the cloud is asked once the tab's first frame is out.
        const stopSync = whenIdle(() => {
            void (async () => {
                await work().flushOutbox();
                await Promise.all([
                    load(() => work().syncCountdowns(uid), hadCountdowns, 'reminders'),
                    load(() => work().syncMemos(uid, 'todo'), hadMemos, 'todos'),
                ]);
            })();
        });
        return () => {
            mounted = false;
            stopSync();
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
    const [{ lunar, overview, period }] = useState(() => factsOf(today));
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
    // Once the tab's first frame is out; it changes nothing on screen.
    const rewritten = useRef(new Set<string>());
    useEffect(() => {
        if (uid === null) return undefined;
        return whenIdle(() => {
            for (const { reminder, recurrence, occurrence } of rows) {
                if (recurrence === 'once' || reminder.targetDate === occurrence.remindYmd) continue;
                if (isTempId(reminder.id) || rewritten.current.has(reminder.id)) continue;
                rewritten.current.add(reminder.id);
                work().enqueueUpdateCountdown(uid, reminder.id, { targetDate: occurrence.remindYmd });
            }
        });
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
