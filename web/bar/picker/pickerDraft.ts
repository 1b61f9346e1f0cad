import type { LanguagePreference } from '../../core/commands/types';
import { MAX_DETAILS, MAX_OCCUPATIONS, occupationOptions } from '../../core/preferences/options';

export type PickerStep = 1 | 2 | 3 | 4;

/** The picker's working copy of the interest profile. */
export interface PickerDraft {
    occupations: string[];
    details: string[];
    topics: string[];
    language: LanguagePreference;
    custom: string;
}

const detailOwner = new Map(
    occupationOptions.flatMap((occupation) => occupation.details.map((d) => [d.id, occupation.id])),
);

const onlyOther = (draft: PickerDraft) =>
    draft.occupations.length === 1 && draft.occupations[0] === 'other';

export function canChooseOccupation(draft: PickerDraft, id: string): boolean {
    return draft.occupations.includes(id) || draft.occupations.length < MAX_OCCUPATIONS;
}

/** Chooses or drops an occupation; a dropped one takes its details along. */
export function toggleOccupation(draft: PickerDraft, id: string): PickerDraft {
    if (draft.occupations.includes(id)) {
        return {
            ...draft,
            occupations: draft.occupations.filter((o) => o !== id),
            details: draft.details.filter((d) => detailOwner.get(d) !== id),
        };
    }
    if (!canChooseOccupation(draft, id)) return draft;
    return { ...draft, occupations: [...draft.occupations, id] };
}

export function canChooseDetail(draft: PickerDraft, id: string): boolean {
    return draft.details.includes(id) || draft.details.length < MAX_DETAILS;
}

export function toggleDetail(draft: PickerDraft, id: string): PickerDraft {
    if (draft.details.includes(id)) {
        return { ...draft, details: draft.details.filter((d) => d !== id) };
    }
    if (!canChooseDetail(draft, id)) return draft;
    return { ...draft, details: [...draft.details, id] };
}

export function toggleTopic(draft: PickerDraft, id: string): PickerDraft {
    const topics = draft.topics.includes(id)
        ? draft.topics.filter((t) => t !== id)
        : [...draft.topics, id];
    return { ...draft, topics };
}

/** Step 1 is done with an occupation, and with the custom text when "other" is among them. */
export function canLeaveOccupations(draft: PickerDraft): boolean {
    if (draft.occupations.length === 0) return false;
    return !draft.occupations.includes('other') || draft.custom.trim() !== '';
}

export function nextStep(
    step: PickerStep,
    draft: PickerDraft,
): { step: PickerStep; draft: PickerDraft } {
    if (step === 1 && onlyOther(draft)) return { step: 3, draft: { ...draft, details: [] } };
    return { step: Math.min(4, step + 1) as PickerStep, draft };
}

export function previousStep(step: PickerStep, draft: PickerDraft): PickerStep {
    if (step === 3 && onlyOther(draft)) return 1;
    return Math.max(1, step - 1) as PickerStep;
}

/** The occupations whose detail options step 2 shows. */
export function occupationsWithDetails(draft: PickerDraft) {
    return occupationOptions.filter(
        (occupation) => draft.occupations.includes(occupation.id) && occupation.details.length > 0,
    );
}
