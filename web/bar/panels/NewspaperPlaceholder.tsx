import { Newspaper } from 'lucide-react';
import { ComingSoon, PlaceholderFrame } from './PlaceholderFrame';

function todayLabel(): string {
    return new Intl.DateTimeFormat('zh-CN', {
        timeZone: 'Asia/Shanghai',
        month: 'long',
        day: 'numeric',
        weekday: 'long',
    }).format(new Date());
}

export default function NewspaperPlaceholder() {
    return (
        <PlaceholderFrame
            label="Zemlo 日报"
            title="Zemlo 日报"
            subtitle={todayLabel()}
            icon={<Newspaper size={16} strokeWidth={2.2} aria-hidden="true" />}
        >
            <ComingSoon>今日早报正在排版，很快就能在这里读到。</ComingSoon>
        </PlaceholderFrame>
    );
}
