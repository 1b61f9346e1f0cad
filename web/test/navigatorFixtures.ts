// Data of the navigator's tests, free of page modules so the browser tests can use it too.
import type { WebCatalog } from '../core/catalog/types';
import type {
    BookmarkRecord,
    CheckWebsiteItem,
    CheckWebsiteResult,
    UserWebsiteItem,
    WebsiteSearchItem,
} from '../core/commands/websiteTypes';

/** Two functions; the first has two directions, the second one; groups hold a few sites. */
export function navigatorCatalog(): WebCatalog {
    const site = (id: string, name: string, url: string, desc?: string) => ({
        id,
        name,
        url,
        desc,
    });
    return {
        version: 'nav-test',
        updatedAt: '2026-01-01',
        categories: [
            {
                id: 'dev',
                label: '开发',
                sections: [
                    {
                        id: 'web',
                        label: '前端',
                        groups: [
                            {
                                id: 'ui',
                                label: '界面',
                                sites: [
                                    site(
                                        'figma',
                                        'Figma',
                                        'https://www.figma.com/',
                                        '协作式界面设计工具，浏览器里就能用',
                                    ),
                                    site(
                                        'sketch',
                                        'Sketch',
                                        'https://sketch.com/',
                                        'Mac 上的矢量设计',
                                    ),
                                ],
                            },
                            {
                                id: 'api',
                                label: '接口',
                                sites: [
                                    site('postman', 'Postman', 'https://postman.com/', '接口调试'),
                                ],
                            },
                        ],
                    },
                    {
                        id: 'data',
                        label: '数据',
                        groups: [
                            {
                                id: 'db',
                                label: '数据库',
                                sites: [site('dbeaver', 'DBeaver', 'https://dbeaver.io/')],
                            },
                        ],
                    },
                ],
            },
            {
                id: 'design',
                label: '设计',
                sections: [
                    {
                        id: 'proto',
                        label: '原型',
                        groups: [
                            {
                                id: 'tools',
                                label: '工具',
                                sites: [site('axure', 'Axure', 'https://axure.com/')],
                            },
                        ],
                    },
                ],
            },
        ],
    };
}

export const EMPTY_CHECK: CheckWebsiteResult = {
    normalizedUrl: null,
    exact: null,
    similar: [],
    ownPending: null,
};

export function searchItem(
    id: string | null,
    name: string,
    category: string | null,
    url = `https://${(id ?? name).toLowerCase()}.example/`,
): WebsiteSearchItem {
    return {
        id,
        name,
        url,
        icon: '',
        description: '',
        category,
        tags: [],
        occupations: [],
        globalWeight: 0,
        needsProxy: false,
    };
}

export function checkEntry(
    id: string,
    name: string,
    url = `https://${id}.example/`,
): CheckWebsiteItem {
    return { id, name, url, category: null, description: null, auditStatus: null };
}

export function userSite(id: string, name: string, url: string): UserWebsiteItem {
    return {
        id,
        name,
        url,
        icon: '',
        description: '',
        category: null,
        auditStatus: null,
        auditRemark: null,
        createdAt: null,
    };
}

export function bookmarkRecord(websiteId: string, name: string, url: string): BookmarkRecord {
    return {
        id: `b-${websiteId}`,
        uid: 'u1',
        websiteId,
        url,
        name,
        icon: '',
        category: null,
        occupations: [],
        createdAt: '2026-01-01T00:00:00Z',
    };
}
