import { invokeCommand } from '../invoke';
import type {
    ListUserWebsitesResult,
    UserWebsiteDeleteResult,
    UserWebsiteInput,
    UserWebsiteMutationResult,
} from './websiteTypes';

export type UserWebsiteAction =
    'localList' | 'localAdd' | 'localRemove' | 'submit' | 'mySubmissions';

// The native side refuses signed-out calls itself ("[NEED_LOGIN] 请先登录").
export async function invokeUserWebsiteApi<T = unknown>({
    action,
    item,
    id,
}: {
    action: UserWebsiteAction;
    item?: unknown;
    id?: string | null;
}): Promise<T> {
    const trimmedId = (id ?? '').trim();
    return invokeCommand<T>('user_website_api', {
        action,
        item: item ?? null,
        id: trimmedId === '' ? null : trimmedId,
    });
}

export function invokeUserWebsiteApiLocalList(): Promise<ListUserWebsitesResult> {
    return invokeUserWebsiteApi({ action: 'localList' });
}

export function invokeUserWebsiteApiLocalAdd(
    item: UserWebsiteInput,
): Promise<UserWebsiteMutationResult> {
    return invokeUserWebsiteApi({ action: 'localAdd', item });
}

export async function invokeUserWebsiteApiLocalRemove(
    id: string,
): Promise<UserWebsiteDeleteResult> {
    const trimmed = (id ?? '').trim();
    if (trimmed === '') throw new Error('站点 id 不能为空');
    return invokeUserWebsiteApi({ action: 'localRemove', id: trimmed });
}

export function invokeUserWebsiteApiSubmit(
    item: UserWebsiteInput,
): Promise<UserWebsiteMutationResult> {
    return invokeUserWebsiteApi({ action: 'submit', item });
}
