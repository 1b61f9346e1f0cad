// The page's date module: date text and day arithmetic, the lunar line, reminder rules, and
// China's holiday and workday engine. Pure functions over their arguments; no React, store
// or command. Views that only need the engine may import './holidays' directly, which leaves
// the lunar library out of their chunk.
export {
    addDays,
    clampDay,
    dayDiff,
    isoWeekdayOf,
    nextWeekdayOnOrAfter,
    parseIsoDate,
    quarterBoundary,
    toIntegerOr,
    type DateParts,
} from './dateText';
export {
    countdownCategoryLabels,
    quarterModeLabels,
    recurrenceLabels,
    weekdayChars,
    weekdayLabels,
    type CountdownCategory,
    type QuarterMode,
    type RecurrenceKind,
} from './labels';
export { lunarDayInfo, todayLunarInfo, type LunarDayInfo } from './lunar';
export {
    buildCountdownRule,
    defaultRuleForDate,
    formatRuleLabel,
    nextOccurrence,
    normalizeCountdownRule,
    type CountdownRuleInputs,
    type Occurrence,
    type RecurrenceRule,
} from './recurrence';
export {
    holidaySchedules,
    type AdjustedWorkday,
    type GuangxiSanyuesan,
    type HolidayPeriod,
    type HolidaySchedule,
    type HolidaySource,
} from './holidaySchedules';
export {
    createHolidayIndexes,
    guangxiDayOffIndex,
    guangxiWorkdayIndex,
    officialDayIndex,
    parseCalendarDate,
    registerHolidaySchedule,
    schedulesByYear,
    type CalendarDate,
    type GuangxiDayEntry,
    type HolidayIndexes,
    type OfficialDayEntry,
} from './holidayIndex';
export {
    classifyDay,
    hasOfficialSchedule,
    holidayOverview,
    holidaysOfYear,
    isWorkday,
    nthWorkdayAfter,
    ScheduleNotFoundError,
    toLocalDate,
    workdaysBetween,
    type ClassifyDayOptions,
    type DayInfo,
    type DayType,
    type HolidayOverview,
    type HolidayRun,
    type TransferDay,
} from './holidays';
