import type { IndieProject, NewspaperArticle, NewspaperEdition, NewspaperSection, NewspaperTier } from './edition';

// One day's paper kept inside the page: shown in a plain browser and when nothing else loads.
type Row = [NewspaperSection, NewspaperTier, string, string, string, string, string?];

const ROWS: Row[] = [
    ['macro', 'headline', '美联储维持利率不变，年内降息节奏成市场焦点', '会议声明称通胀回落仍需时间，多数委员预计年内降息次数少于此前预期，美元指数与美债收益率随后小幅走高，亚太市场开盘谨慎。', '华尔街见闻', 'https://wallstreetcn.com/', '利率决议公布后，市场对年内降息的押注从三次降至两次。分析人士指出，劳动力市场依旧稳健、服务业价格粘性偏高，是决策者保持耐心的主要原因。\n\n对国内投资者而言，美元走强意味着汇率波动加大，出口企业需关注结汇节奏；而对科技成长股，估值对长端利率的敏感度仍然很高。'],
    ['tech', 'feature', '开源大模型推理成本一年下降九成，中小团队迎来部署窗口', '量化与投机解码等技术成熟后，同等质量回答的推理成本显著下降，越来越多初创公司选择在自有服务器上部署开源模型，减少对单一云服务的依赖。', '量子位', 'https://www.qbitai.com/'],
    ['tech', 'feature', '端侧 AI 芯片出货量创新高，手机厂商竞相推出离线助手', '新一代手机芯片把神经网络算力提升一倍以上，厂商开始把语音转写、图片整理等功能搬到设备本地运行，既省流量也更能保护隐私。', '爱范儿', 'https://www.ifanr.com/'],
    ['venture', 'feature', '具身智能公司完成新一轮融资，估值较半年前翻倍', '这家专注仓储机器人的公司本轮由产业资本领投，老股东跟投，资金将用于量产线建设与海外交付团队扩充，管理层称订单已排到明年。', '投中网', 'https://www.chinaventure.com.cn/', '本轮融资是该公司一年内的第二次融资。创始人表示，仓储场景的标准化程度高、回报周期短，是具身智能最早规模化落地的领域之一。\n\n投资方认为，硬件成本持续下降叠加大模型带来的泛化能力，让通用机器人第一次具备了商业闭环的可能。'],
    ['venture', 'feature', '早期投资回暖：种子轮与天使轮项目数量环比增长两成', '统计显示，本季度人工智能应用、出海工具和新能源配套是早期资金最集中的三个方向，单笔金额保持克制，投资人更看重团队的交付速度。', 'IT桔子', 'https://www.itjuzi.com/'],
    ['science', 'feature', '数学家证明一个困扰学界半个世纪的组合猜想', '研究者用一种新的计数技巧绕开了以往证明中的障碍，论文发布后几位同行已独立核对了关键步骤，认为这一方法可能推广到更多相关问题。', 'Quanta Magazine', 'https://www.quantamagazine.org/'],
    ['science', 'feature', '大脑如何在睡眠中整理记忆？新实验给出更细致的图景', '研究团队记录了睡眠期间海马体与皮层之间的节律同步，发现特定频段的活动与第二天的记忆表现密切相关，为改善学习效率提供了新线索。', '知识分子', 'https://www.zhishifenzi.com/'],
    ['philosophy', 'feature', '忙碌不等于进步：重新理解"深度工作"的意义', '作者认为，现代工作最大的敌人不是懒惰而是碎片化。把一天中最清醒的两小时留给最难的问题，比延长工时更能带来真正的产出。', 'Aeon', 'https://aeon.co/', '文章从斯多葛学派对"可控之事"的区分谈起：我们无法控制外界的打断，却可以决定把注意力放在哪里。\n\n作者建议每天结束时写下明天唯一必须完成的事，让第二天的第一段时间有明确去处。'],
    ['philosophy', 'feature', '做决策时，先问"如果错了代价多大"', '一篇关于思维模型的长文指出，可逆的决定应当快速做出，不可逆的决定才值得反复权衡；大多数人的问题恰恰是把两者混为一谈。', 'Farnam Street', 'https://fs.blog/'],
    ['tech', 'brief', '主流浏览器宣布默认启用新的隐私保护机制', '第三方追踪将被进一步限制，广告行业需调整投放与归因方式。', 'The Verge', 'https://www.theverge.com/'],
    ['tech', 'brief', '开发者调查：七成受访者已在日常编码中使用 AI 助手', '代码补全与测试生成是最常见的用途，代码审查仍以人工为主。', 'InfoQ', 'https://www.infoq.cn/'],
    ['tech', 'brief', '国产操作系统生态应用数量突破新关口', '办公、设计与开发工具的适配进度明显加快。', '36氪', 'https://36kr.com/'],
    ['tech', 'brief', '效率工具月报：笔记与日程应用开始深度整合', '越来越多产品把待办、笔记和日历放进同一个工作台。', '少数派', 'https://sspai.com/'],
    ['venture', 'brief', '一家跨境电商服务商宣布完成并购整合', '双方将合并物流与支付团队，覆盖更多东南亚市场。', '36氪快讯', 'https://36kr.com/newsflashes'],
    ['venture', 'brief', '新能源储能赛道本月披露融资超过二十起', '工商业储能与户用储能项目最受关注。', '投中网', 'https://www.chinaventure.com.cn/'],
    ['venture', 'brief', '硬科技基金发布年度报告：退出渠道趋于多元', '并购退出占比上升，二级市场退出节奏放缓。', 'TechCrunch Startups', 'https://techcrunch.com/category/startups/'],
    ['science', 'brief', '气候模型显示今年夏季极端高温概率偏高', '研究者建议城市提前完善防暑与电力调度预案。', 'Nautilus', 'https://nautil.us/'],
    ['science', 'brief', '量子纠错实验取得新进展，逻辑比特寿命延长', '这是迈向实用量子计算的关键一步，但距离大规模应用仍有距离。', 'Quanta Magazine', 'https://www.quantamagazine.org/'],
    ['macro', 'brief', '制造业 PMI 重回扩张区间，新订单指数回升', '内需改善带动企业补库存意愿增强。', '第一财经', 'https://www.yicai.com/'],
    ['macro', 'brief', '人民币汇率小幅波动，市场关注跨境资金流向', '外汇市场整体供需平衡，波动幅度处于合理区间。', '第一财经', 'https://www.yicai.com/'],
    ['macro', 'brief', '十年期国债收益率创阶段新低', '债市走强反映市场对经济复苏斜率的审慎判断。', 'Bloomberg', 'https://www.bloomberg.com/'],
    ['macro', 'brief', '多地出台稳就业政策，鼓励中小企业吸纳青年就业', '社保补贴与创业担保贷款额度同步提高。', 'Reuters', 'https://www.reuters.com/'],
];

const PROJECTS: [string, string, string, string][] = [
    ['一人公司做出的发票整理工具，月收入破万', '拍照识别发票并自动归档到报销表，作者是前财务人员，靠口碑在小团队中传播。', 'Product Hunt', 'https://www.producthunt.com/'],
    ['独立开发者的番茄钟应用登上效率榜', '把专注时段与待办清单绑定，结束后自动生成当天的工作小结。', '少数派', 'https://sspai.com/'],
    ['开源的本地语音转写桌面程序', '全部在本机运行，支持中英混合会议记录，导出为 Markdown。', '掘金', 'https://juejin.cn/'],
    ['小团队打造的跨境独立站建站模板', '面向首次出海的卖家，内置多币种结算与物流查询组件。', 'Product Hunt', 'https://www.producthunt.com/'],
];

function uuid(n: number): string {
    return `5d0f3c2a-7b41-4e8a-9c16-${n.toString(16).padStart(12, '0')}`;
}

const articles: NewspaperArticle[] = ROWS.map(([section, tier, title, summary, source, url, body], index) => ({
    id: uuid(index + 1),
    newsItemId: uuid(index + 101),
    section,
    tier,
    title,
    summary,
    ...(body === undefined ? {} : { body }),
    source,
    url,
    explanation: null,
    ttsUrl: null,
    ttsTextHash: null,
}));

const indieProjects: IndieProject[] = PROJECTS.map(([title, description, source, url], index) => ({
    id: uuid(index + 201),
    title,
    description,
    source,
    url,
    newsItemId: uuid(index + 301),
}));

export const offlineNewspaper: NewspaperEdition = {
    editionDate: '2026-03-18',
    status: 'published',
    philosophyPlaceholder: null,
    composerVersion: 'newspaper-v4.1',
    articles,
    indieProjects,
};
