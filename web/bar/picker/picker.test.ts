import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { useToastStore } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import {
    canChooseDetail,
    canChooseOccupation,
    canLeaveOccupations,
    nextStep,
    previousStep,
    toggleDetail,
    toggleOccupation,
    type PickerDraft,
} from './pickerDraft';
import { savePreferences } from './savePreferences';

const draft = (patch: Partial<PickerDraft> = {}): PickerDraft => ({
    occupations: [],
    details: [],
    topics: [],
    language: 'zh',
    custom: '',
    ...patch,
});

describe('the picker’s limits', () => {
    it('takes at most three occupations; dropping one frees a place again', () => {
        let d = draft();
        for (const id of ['designer', 'developer', 'product', 'media']) d = toggleOccupation(d, id);
        expect(d.occupations).toEqual(['designer', 'developer', 'product']);
        expect(canChooseOccupation(d, 'media')).toBe(false);
        expect(canChooseOccupation(d, 'developer')).toBe(true);

        d = toggleOccupation(d, 'developer');
        expect(canChooseOccupation(d, 'media')).toBe(true);
    });

    it('takes at most five details, and a dropped occupation takes its details along', () => {
        let d = draft({ occupations: ['designer', 'developer'] });
        for (const id of ['ui_design', 'game_design', 'frontend', 'backend', 'devops', 'mobile']) {
            d = toggleDetail(d, id);
        }
        expect(d.details).toEqual(['ui_design', 'game_design', 'frontend', 'backend', 'devops']);
        expect(canChooseDetail(d, 'mobile')).toBe(false);
        expect(toggleOccupation(d, 'developer').details).toEqual(['ui_design', 'game_design']);
    });

    it.each([
        ['nothing chosen', draft(), false],
        ['one occupation', draft({ occupations: ['finance'] }), true],
        ['"other" with blank text', draft({ occupations: ['other'], custom: '  ' }), false],
        ['"other" with text', draft({ occupations: ['other'], custom: '独立摄影师' }), true],
        ['"other" blank beside another', draft({ occupations: ['finance', 'other'] }), false],
    ])('step 1 with %s may go on: %s', (_name, d, can) => {
        expect(canLeaveOccupations(d)).toBe(can);
    });

    it('"other" alone skips the details both ways and empties them', () => {
        const d = draft({ occupations: ['other'], custom: '摄影', details: ['frontend'] });
        expect(nextStep(1, d)).toEqual({ step: 3, draft: { ...d, details: [] } });
        expect(previousStep(3, d)).toBe(1);

        const two = draft({ occupations: ['other', 'finance'], custom: '摄影' });
        expect(nextStep(1, two).step).toBe(2);
        expect(previousStep(3, two)).toBe(2);
    });
});

describe('saving the preferences', () => {
    let shell: FakeShell;
    const chosen = draft({
        occupations: ['other', 'finance'],
        details: ['fund'],
        topics: ['ai'],
        language: 'en',
        custom: '  独立摄影师 ',
    });

    beforeEach(() => {
        localStorage.clear();
        shell = installFakeShell();
        useToastStore.setState({ text: null });
        useUiStore.setState({ isOccupationPickerOpen: true, contentRevision: 0 });
        vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    });

    afterEach(() => {
        shell.uninstall();
        vi.restoreAllMocks();
    });

    function expectSavedLocally() {
        expect(useUiStore.getState()).toMatchObject({
            selectedOccupations: ['other', 'finance'],
            occupationDetails: ['fund'],
            topics: ['ai'],
            languagePreference: 'en',
            customOccupation: '独立摄影师',
            hasCompletedOccupationOnboarding: true,
            contentRevision: 1,
            isOccupationPickerOpen: false,
        });
        expect(localStorage.getItem('zemlo.customOccupation')).toBe('"独立摄影师"');
    }

    it('signed out changes only the local preferences', async () => {
        signIn(null);
        await savePreferences(chosen);
        expectSavedLocally();
        expect(shell.calls).toEqual([]);
    });

    it('drops the custom text when "other" is not chosen', async () => {
        signIn(null);
        await savePreferences(draft({ occupations: ['finance'], custom: '摄影' }));
        expect(useUiStore.getState().customOccupation).toBe('');
    });

    it('retries a failed save once, then invalidates the recommendations', async () => {
        signIn('u1', 'lin@example.com');
        let tries = 0;
        shell.handle('update_user_profile', () => {
            tries += 1;
            if (tries === 1) throw 'timeout';
            return { profile: {} };
        });
        shell.answer('recommend_resources', null);
        await savePreferences(chosen);
        expectSavedLocally();
        expect(shell.calls.map((c) => c.cmd)).toEqual([
            'update_user_profile',
            'update_user_profile',
            'recommend_resources',
        ]);
        expect(shell.calls[0]!.args).toEqual({
            uid: 'u1',
            email: 'lin@example.com',
            selectedOccupations: ['other', 'finance'],
            occupationDetails: ['fund'],
            topics: ['ai'],
            languagePreference: 'en',
            customOccupation: '独立摄影师',
        });
        expect(shell.calls[2]!.args).toEqual({ uid: 'u1', action: 'invalidate' });
        expect(console.warn).toHaveBeenCalledWith('updateUserProfile failed, retry once', 'timeout');
        expect(useToastStore.getState().text).toBe('新偏好明天生效');
    });

    it('after two failures keeps the local choices and asks to save again', async () => {
        signIn('u1');
        shell.reject('update_user_profile', 'offline');
        await savePreferences(chosen);
        expectSavedLocally();
        expect(shell.commands()).toEqual(['update_user_profile', 'update_user_profile']);
        expect(console.warn).toHaveBeenCalledWith('updateUserProfile failed after retry', 'offline');
        expect(useToastStore.getState().text).toBe('职业偏好没同步上，到设置里再保存一次');
    });
});
