import { ToolFrame } from '../kit';
import { clockIn, WORLD_CLOCKS } from './dateTimezone';
import { useNow } from './useNow';

export default function WorldClock() {
    const now = useNow();
    return (
        <ToolFrame>
            <ul aria-label="世界时钟" className="m-0 flex list-none flex-col gap-2 p-0">
                {WORLD_CLOCKS.map(({ label, zone }) => (
                    <li key={zone} className="zemlo-surface-card flex items-center justify-between px-3 py-2">
                        <span>{label}</span>
                        <time className="font-zemlo-mono text-zemlo-t3 font-semibold">{clockIn(now, zone)}</time>
                    </li>
                ))}
            </ul>
        </ToolFrame>
    );
}
