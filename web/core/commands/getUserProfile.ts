import { invokeCommand } from '../invoke';
import { readerUid } from './args';
import type { GetUserProfileResult } from './types';

export function signedOutProfile(): GetUserProfileResult {
    return {
        exists: false,
        profile: {
            id: '',
            email: null,
            selectedOccupations: [],
            occupationDetails: [],
            topics: [],
            languagePreference: 'zh',
            customOccupation: '',
            subscription: 'free',
            subscriptionExpiry: null,
        },
    };
}

export async function invokeGetUserProfile(uid?: string | null): Promise<GetUserProfileResult> {
    const reader = readerUid(uid);
    if (reader === null) return signedOutProfile();
    return invokeCommand<GetUserProfileResult>('get_user_profile', { uid: reader });
}
