import { invokeCommand } from '../invoke';
import type { CheckWebsiteResult } from './websiteTypes';

const orNull = (value: string | null | undefined) => {
    const text = (value ?? '').trim();
    return text === '' ? null : text;
};

export async function invokeCheckWebsite({
    url,
    keyword,
}: {
    url?: string | null;
    keyword?: string | null;
}): Promise<CheckWebsiteResult> {
    const sentUrl = orNull(url);
    const sentKeyword = orNull(keyword);
    if (sentUrl === null && sentKeyword === null) throw new Error('请提供网址或关键词');
    return invokeCommand<CheckWebsiteResult>('check_website', {
        url: sentUrl,
        keyword: sentKeyword,
    });
}
