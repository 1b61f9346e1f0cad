import { useState, type ReactNode } from 'react';
import { hasOfficialSchedule, nthWorkdayAfter, parseIsoDate, workdaysBetween } from '../dates';
import { CalendarSection } from './CalendarSection';

export const NO_SCHEDULE_NOTE = '当前年法定安排未收录，工作日仅按周一至周五估算';

const field = 'zemlo-field py-1 text-zemlo-t4';
const button = 'zemlo-btn zemlo-btn-primary';

function Step({ heading, children }: { heading: string; children: ReactNode }) {
    return (
        <div className="flex flex-col gap-1.5">
            <h4 className="m-0 text-zemlo-t4 font-semibold text-(--color-zemlo-memo-ink)">{heading}</h4>
            <div className="flex flex-wrap items-center gap-1.5">{children}</div>
        </div>
    );
}

/** Workdays to a date, the n-th workday after a date, and workdays between two dates. */
export function WorkdayCalculator({ today }: { today: string }) {
    const [target, setTarget] = useState('');
    const [shiftStart, setShiftStart] = useState(today);
    const [count, setCount] = useState('5');
    const [rangeStart, setRangeStart] = useState(today);
    const [rangeEnd, setRangeEnd] = useState('');
    const [result, setResult] = useState<string | null>(null);

    const untilTarget = () => {
        if (target === '') setResult('请选择目标日');
        else if (target === today) setResult('目标就是今天');
        else setResult(`工作日约 ${workdaysBetween(today, target)} 天`);
    };
    const shift = () => {
        const day = nthWorkdayAfter(shiftStart === '' ? today : shiftStart, Number(count));
        setResult(day === null ? '请输入正整数 N' : `落在 ${day}`);
    };
    const between = () => {
        if (rangeStart === '' || rangeEnd === '') setResult('请选起止日');
        else setResult(`区间工作日 ${workdaysBetween(rangeStart, rangeEnd)} 天`);
    };

    return (
        <CalendarSection title="工作日计算" collapsible defaultOpen={false}>
            <div className="flex flex-col gap-3">
                <Step heading="距某天还有几个工作日">
                    <input type="date" aria-label="目标日" value={target} onChange={(e) => setTarget(e.currentTarget.value)} className={field} />
                    <button type="button" onClick={untilTarget} className={button}>
                        计算
                    </button>
                </Step>
                <Step heading="从某天往后推 N 个工作日">
                    <input type="date" aria-label="起始日" value={shiftStart} onChange={(e) => setShiftStart(e.currentTarget.value)} className={field} />
                    <input
                        type="number"
                        min={1}
                        aria-label="N"
                        value={count}
                        onChange={(e) => setCount(e.currentTarget.value)}
                        className={`${field} w-16`}
                    />
                    <button type="button" onClick={shift} className={button}>
                        推算
                    </button>
                </Step>
                <Step heading="两日之间几个工作日">
                    <input type="date" aria-label="开始日" value={rangeStart} onChange={(e) => setRangeStart(e.currentTarget.value)} className={field} />
                    <input type="date" aria-label="结束日" value={rangeEnd} onChange={(e) => setRangeEnd(e.currentTarget.value)} className={field} />
                    <button type="button" onClick={between} className={button}>
                        区间
                    </button>
                </Step>
                {!hasOfficialSchedule(parseIsoDate(today).year) && (
                    <p className="m-0 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">{NO_SCHEDULE_NOTE}</p>
                )}
                {result !== null && (
                    <p aria-live="polite" className="m-0 text-zemlo-t3 font-semibold text-(--color-zemlo-memo-ink)">
                        {result}
                    </p>
                )}
            </div>
        </CalendarSection>
    );
}
