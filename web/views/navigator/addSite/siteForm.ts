import type { UserWebsiteInput } from '../../../core/commands/websiteTypes';
import { codePointLength } from './codePoints';
import type { AddAction } from './prefillHolder';
import { NAME_LIMIT, normalizeSiteUrl } from './siteAddress';

export const DESCRIPTION_LIMIT = 100;

export interface SiteForm {
    name: string;
    url: string;
    description: string;
    /** The chosen level-3 category id, empty when none. */
    category: string;
}

/** The first rule the form breaks for this way of adding, or null. */
export function validateSiteForm(mode: AddAction, form: SiteForm): string | null {
    const name = form.name.trim();
    if (name === '') return '请填写站点名称';
    if (codePointLength(name) > NAME_LIMIT) return '名称最多 40 个字';
    if (normalizeSiteUrl(form.url) === null)
        return '请输入有效的网址（http/https，不能是本机地址）';
    if (codePointLength(form.description.trim()) > DESCRIPTION_LIMIT) return '简介最多 100 个字';
    if (mode === 'cloud' && form.category === '') return '请选择到三级分类';
    return null;
}

/** The site as sent: category only when one is chosen. */
export function siteItemOf(form: SiteForm): UserWebsiteInput {
    const name = form.name.trim();
    const url = normalizeSiteUrl(form.url) ?? form.url.trim();
    const description = form.description.trim();
    return form.category === ''
        ? { name, url, description }
        : { name, url, category: form.category, description };
}
