import { invokeCommand } from '../invoke';
import { readerUid } from './args';

/** Drops the cloud's cached recommendations of the user; fire-and-forget. */
export function invokeRecommendResourcesInvalidate(uid?: string | null): void {
    const reader = readerUid(uid);
    if (reader === null) return;
    invokeCommand('recommend_resources', { uid: reader, action: 'invalidate' }).catch(
        (error: unknown) => {
            console.warn('invalidateRecommendCache failed', error);
        },
    );
}
