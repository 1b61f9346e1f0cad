import { invokeRecommendResourcesInvalidate } from '../../core/commands/recommendResources';
import { invokeUpdateUserProfile } from '../../core/commands/updateUserProfile';
import { useAuthStore } from '../../core/stores/authStore';
import { showToast } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import type { PickerDraft } from './pickerDraft';

/** Stores the picker's choices locally at once; a signed-in user's go to the cloud profile too. */
export async function savePreferences(draft: PickerDraft): Promise<void> {
    const custom = draft.occupations.includes('other') ? draft.custom.trim() : '';
    const ui = useUiStore.getState();
    ui.setSelectedOccupations(draft.occupations);
    ui.setOccupationDetails(draft.details);
    ui.setTopics(draft.topics);
    ui.setLanguagePreference(draft.language);
    ui.setCustomOccupation(custom);
    ui.completeOccupationOnboarding(draft.occupations);
    ui.bumpContentRevision();
    ui.closeOccupationPicker();

    const user = useAuthStore.getState().user;
    if (!user) return;
    const profile = {
        uid: user.uid,
        email: user.email,
        selectedOccupations: draft.occupations,
        occupationDetails: draft.details,
        topics: draft.topics,
        languagePreference: draft.language,
        customOccupation: custom,
    };
    try {
        await invokeUpdateUserProfile(profile);
    } catch (error) {
        console.warn('updateUserProfile failed, retry once', error);
        try {
            await invokeUpdateUserProfile(profile);
        } catch (again) {
            console.warn('updateUserProfile failed after retry', again);
            showToast('职业偏好没同步上，到设置里再保存一次');
            return;
        }
    }
    invokeRecommendResourcesInvalidate(user.uid);
    showToast('新偏好明天生效');
}
