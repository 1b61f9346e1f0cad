import { Compass } from 'lucide-react';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import { ComingSoon, PlaceholderFrame } from './PlaceholderFrame';
import { SearchField } from './SearchField';

export default function NavigatorPlaceholder() {
    const nodes = useCatalogStore((s) => s.categoryNodes);
    const roots = nodes.filter((node) => node.level <= 1).slice(0, 24);
    return (
        <PlaceholderFrame
            label="网站导航"
            title="网站导航"
            subtitle="常用网站，一键直达"
            icon={<Compass size={16} strokeWidth={2.2} aria-hidden="true" />}
            dataComponent="NAV-002"
            toolbar={<SearchField placeholder="搜索网站" />}
        >
            <div className="flex flex-wrap gap-2 pb-3">
                {roots.map((node) => (
                    <span key={node.id} className="zemlo-chip">
                        {node.name}
                    </span>
                ))}
            </div>
            <ComingSoon>网站导航即将上线：分类浏览、收藏和搜索都会在这里。</ComingSoon>
        </PlaceholderFrame>
    );
}
