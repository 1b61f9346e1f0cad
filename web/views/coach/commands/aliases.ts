export const panelAliases: Readonly<Record<string, 'category' | 'news' | 'tools'>> = {
    分类: 'category',
    资讯: 'news',
    工具: 'tools',
    新闻: 'news',
};

export const panelNames: Readonly<Record<'category' | 'news' | 'tools', string>> = {
    category: '分类',
    news: '资讯',
    tools: '工具',
};

export const categoryAliases: Readonly<Record<string, string>> = {
    设计: '设计',
    开发: '开发',
    产品: '产品',
    内容: '内容',
    营销: '营销',
    数据: '数据',
    财务: '财务',
    金融: '财务',
    法务: '法务',
    运营: '运营',
    协作: '协作',
    学习: '学习',
    教育: '学习',
    跨境: '营销',
    税务: '财务',
    工商: '法务',
    云: '基础设施',
    支付: '财务',
};

const GOOGLE = 'https://www.google.com/';
const BAIDU = 'https://www.baidu.com/';
const BING = 'https://www.bing.com/';
const FEISHU = 'https://www.feishu.cn/';
const DINGTALK = 'https://www.dingtalk.com/';
const ALIYUN = 'https://www.aliyun.com/';
const ZHIHU = 'https://www.zhihu.com/';
const BILIBILI = 'https://www.bilibili.com/';
const YOUTUBE = 'https://www.youtube.com/';
const WEIBO = 'https://weibo.com/';
const X = 'https://x.com/';

/** Spoken site names (Latin ones in lower case) and the home pages they open. */
export const siteAliases: Readonly<Record<string, string>> = {
    谷歌: GOOGLE,
    google: GOOGLE,
    百度: BAIDU,
    baidu: BAIDU,
    必应: BING,
    bing: BING,
    figma: 'https://www.figma.com/',
    飞书: FEISHU,
    feishu: FEISHU,
    lark: FEISHU,
    notion: 'https://www.notion.so/',
    语雀: 'https://www.yuque.com/',
    钉钉: DINGTALK,
    dingtalk: DINGTALK,
    github: 'https://github.com/',
    gitlab: 'https://gitlab.com/',
    stackoverflow: 'https://stackoverflow.com/',
    vercel: 'https://vercel.com/',
    阿里云: ALIYUN,
    aliyun: ALIYUN,
    腾讯云: 'https://cloud.tencent.com/',
    知乎: ZHIHU,
    zhihu: ZHIHU,
    哔哩哔哩: BILIBILI,
    b站: BILIBILI,
    bilibili: BILIBILI,
    油管: YOUTUBE,
    youtube: YOUTUBE,
    微博: WEIBO,
    weibo: WEIBO,
    推特: X,
    twitter: X,
    x: X,
    淘宝: 'https://www.taobao.com/',
    京东: 'https://www.jd.com/',
    支付宝: 'https://www.alipay.com/',
    sigma: 'https://sigmaos.com/',
    豆瓣: 'https://www.douban.com/',
    chatgpt: 'https://chatgpt.com/',
    微信: 'https://web.wechat.com/',
};

export function resolveSiteAlias(name: string): string | null {
    const trimmed = name.trim();
    const key = trimmed.toLowerCase().replace(/\s+/g, '');
    if (key === '') return null;
    for (const candidate of [key, trimmed, trimmed.toLowerCase()]) {
        if (Object.hasOwn(siteAliases, candidate)) return siteAliases[candidate] ?? null;
    }
    return null;
}
