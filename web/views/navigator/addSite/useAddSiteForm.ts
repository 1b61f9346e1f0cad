import { useLayoutEffect, useState } from 'react';
import {
    invokeUserWebsiteApiLocalAdd,
    invokeUserWebsiteApiSubmit,
} from '../../../core/commands/userWebsiteApi';
import { describeNativeError } from '../../../core/describeNativeError';
import type { AddAction, AddSitePrefill } from './prefillHolder';
import { normalizeSiteUrl } from './siteAddress';
import { siteItemOf, validateSiteForm } from './siteForm';
import { useAddressCheck } from './useAddressCheck';
import {
    NO_CATEGORY,
    chooseCategory,
    useCategoryLists,
    type CategoryChoice,
} from './useCategoryChoice';

export interface AddOutcome {
    kind: AddAction;
    name: string;
    duplicate: boolean;
}

interface Options {
    open: boolean;
    prefill: AddSitePrefill | null;
    onLocalAdded?(): void;
}

/**
 * The add-site form: its fields as typed (never cut), the address check, the category cascade
 * and the two ways of adding. The form is checked only when the user adds, and a refused form
 * sends nothing.
 */
export function useAddSiteForm({ open, prefill, onLocalAdded }: Options) {
    const [name, setName] = useState('');
    const [url, setUrl] = useState('');
    const [description, setDescription] = useState('');
    const [category, setCategory] = useState<CategoryChoice>(NO_CATEGORY);
    const [busy, setBusy] = useState<AddAction | null>(null);
    const [error, setError] = useState<string | null>(null);
    const [outcome, setOutcome] = useState<AddOutcome | null>(null);
    const [session, setSession] = useState(0);

    // Every opening starts from the prefill.
    useLayoutEffect(() => {
        if (!open) return;
        setName(prefill?.name ?? '');
        setUrl(prefill?.url ?? '');
        setDescription('');
        setCategory(NO_CATEGORY);
        setBusy(null);
        setError(null);
        setOutcome(null);
        setSession((n) => n + 1);
    }, [open, prefill]);

    const { result: check, checking } = useAddressCheck(open, url, session);
    const lists = useCategoryLists(category);

    const add = async (mode: AddAction) => {
        if (busy !== null) return;
        const form = { name, url, description, category: category.l3 };
        const problem = validateSiteForm(mode, form);
        if (problem !== null) {
            setError(problem);
            return;
        }
        setBusy(mode);
        setError(null);
        try {
            const item = siteItemOf(form);
            if (mode === 'local') {
                const answer = await invokeUserWebsiteApiLocalAdd(item);
                onLocalAdded?.();
                setOutcome({
                    kind: 'local',
                    name: answer?.item?.name || item.name,
                    duplicate: answer?.duplicate === true,
                });
            } else {
                await invokeUserWebsiteApiSubmit(item);
                setOutcome({ kind: 'cloud', name: item.name, duplicate: false });
            }
        } catch (failure) {
            setError(describeNativeError(failure));
        } finally {
            setBusy(null);
        }
    };

    /** Leaving the address field writes the address as it will be sent. */
    const rewriteAddress = () => {
        const normalised = normalizeSiteUrl(url);
        if (normalised !== null && normalised !== url) setUrl(normalised);
    };

    const choose = (level: 1 | 2 | 3, id: string) =>
        setCategory((choice) => chooseCategory(choice, level, id));

    return {
        name,
        setName,
        url,
        setUrl,
        rewriteAddress,
        description,
        setDescription,
        category,
        choose,
        lists,
        check,
        checking,
        busy,
        error,
        outcome,
        session,
        add,
    };
}

export type AddSiteForm = ReturnType<typeof useAddSiteForm>;
