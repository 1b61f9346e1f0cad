import type { ToolCategory, ToolGroup } from './types';

/** In the order of the category rail. */
export const toolCategories: readonly ToolCategory[] = [
    { id: 'calc', label: '计算与换算' },
    { id: 'text', label: '文本与字符' },
    { id: 'image', label: '图片与颜色' },
    { id: 'time', label: '时间与日期' },
    { id: 'encode', label: '编码与加密' },
    { id: 'generate', label: '生成与随机' },
    { id: 'dev', label: '网络与开发' },
    { id: 'doc', label: '文档与格式' },
];

/** In the order of the group chips. */
export const toolGroups: readonly ToolGroup[] = [
    { id: 'calc-unit', l1: 'calc', label: '单位与比例' },
    { id: 'calc-finance', l1: 'calc', label: '财务计算' },
    { id: 'calc-health', l1: 'calc', label: '健康计算' },
    { id: 'calc-basic', l1: 'calc', label: '四则运算' },
    { id: 'calc-science', l1: 'calc', label: '科学计算' },
    { id: 'text-tidy', l1: 'text', label: '整理' },
    { id: 'text-match', l1: 'text', label: '对比与匹配' },
    { id: 'text-md', l1: 'text', label: 'Markdown' },
    { id: 'image-color', l1: 'image', label: '颜色' },
    { id: 'image-photo', l1: 'image', label: '图片处理' },
    { id: 'image-qr', l1: 'image', label: '二维码' },
    { id: 'time-clock', l1: 'time', label: '时刻' },
    { id: 'time-date', l1: 'time', label: '日期' },
    { id: 'encode-codec', l1: 'encode', label: '编解码' },
    { id: 'encode-hash', l1: 'encode', label: '哈希与签名' },
    { id: 'gen-secret', l1: 'generate', label: '口令' },
    { id: 'dev-data', l1: 'dev', label: '数据格式' },
    { id: 'dev-cron', l1: 'dev', label: '调度' },
    { id: 'doc-convert', l1: 'doc', label: '文档转换' },
    { id: 'doc-zip', l1: 'doc', label: '压缩包' },
];
