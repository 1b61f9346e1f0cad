import { invokeCommand } from '../invoke';
import { writerUid } from './args';
import type { UserProfile, UserProfileUpdate } from './types';

export async function invokeUpdateUserProfile(
    profile: UserProfileUpdate,
): Promise<{ profile: UserProfile }> {
    return invokeCommand<{ profile: UserProfile }>('update_user_profile', {
        uid: writerUid(profile.uid),
        email: profile.email ?? null,
        selectedOccupations: profile.selectedOccupations,
        occupationDetails: profile.occupationDetails,
        topics: profile.topics,
        languagePreference: profile.languagePreference,
        customOccupation: profile.customOccupation,
    });
}
