import type { WebsiteCategoryItem } from '../commands/types';

const SEED: readonly [string, string, string][] = [
    ['svc-dev', '开发', 'code'],
    ['svc-design', '设计', 'palette'],
    ['svc-product', '产品', 'layout'],
    ['svc-content', '内容', 'pen'],
    ['svc-marketing', '营销', 'megaphone'],
    ['svc-data', '数据', 'bar-chart'],
    ['svc-fin', '财务', 'wallet'],
    ['svc-legal', '法务', 'scale'],
    ['svc-ops', '运营', 'repeat'],
    ['svc-collab', '协作', 'users'],
    ['svc-study', '学习', 'graduation-cap'],
    ['svc-infra', '基础设施', 'cloud'],
];

/** The built-in service categories used when neither catalogue nor cloud answers. */
export function defaultServiceCategories(): WebsiteCategoryItem[] {
    return SEED.map(([id, name, icon], index) => ({
        id,
        name,
        icon,
        sortOrder: (index + 1) * 10,
        type: 'service',
        parentId: null,
        level: 1,
        slug: null,
    }));
}
