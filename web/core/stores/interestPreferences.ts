import { readJson, readText, writeJson } from '../storage';
import type { LanguagePreference } from '../commands/types';

export const PREFERENCE_KEYS = {
    selectedOccupations: 'zemlo.selectedOccupations',
    occupationDetails: 'zemlo.occupationDetails',
    topics: 'zemlo.topics',
    languagePreference: 'zemlo.languagePreference',
    customOccupation: 'zemlo.customOccupation',
    hasCompletedOccupationOnboarding: 'zemlo.hasCompletedOccupationOnboarding',
} as const;

export interface InterestPreferences {
    selectedOccupations: string[];
    occupationDetails: string[];
    topics: string[];
    languagePreference: LanguagePreference;
    customOccupation: string;
    hasCompletedOccupationOnboarding: boolean;
}

function readIdList(key: string): string[] {
    const value = readJson(key);
    return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
}

function readLanguage(): LanguagePreference {
    const value = readJson(PREFERENCE_KEYS.languagePreference);
    if (value === 'zh' || value === 'en') return value;
    if (readText(PREFERENCE_KEYS.languagePreference) !== null)
        writeJson(PREFERENCE_KEYS.languagePreference, 'zh');
    return 'zh';
}

export function readInterestPreferences(): InterestPreferences {
    const custom = readJson(PREFERENCE_KEYS.customOccupation);
    return {
        selectedOccupations: readIdList(PREFERENCE_KEYS.selectedOccupations),
        occupationDetails: readIdList(PREFERENCE_KEYS.occupationDetails),
        topics: readIdList(PREFERENCE_KEYS.topics),
        languagePreference: readLanguage(),
        customOccupation: typeof custom === 'string' ? custom : '',
        hasCompletedOccupationOnboarding:
            readJson(PREFERENCE_KEYS.hasCompletedOccupationOnboarding) === true,
    };
}

export function writePreference<K extends keyof InterestPreferences>(
    key: K,
    value: InterestPreferences[K],
): void {
    writeJson(PREFERENCE_KEYS[key], value);
}
