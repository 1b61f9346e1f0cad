import { Wrench } from 'lucide-react';
import { ComingSoon, PlaceholderFrame } from './PlaceholderFrame';
import { SearchField } from './SearchField';

const CATEGORIES = ['文本', '编码', '开发', '时间', '计算', '生成', '颜色', '图片'];

export default function ToolsPlaceholder() {
    return (
        <PlaceholderFrame
            label="效率工具"
            title="效率工具"
            subtitle="本地运行，不上传数据"
            icon={<Wrench size={16} strokeWidth={2.2} aria-hidden="true" />}
            toolbar={<SearchField placeholder="搜索工具" />}
        >
            <div className="flex flex-wrap gap-2 pb-3">
                {CATEGORIES.map((name) => (
                    <span key={name} className="zemlo-chip">
                        {name}
                    </span>
                ))}
            </div>
            <ComingSoon>常用工具即将上线。</ComingSoon>
        </PlaceholderFrame>
    );
}
