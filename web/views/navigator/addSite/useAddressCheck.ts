import { useEffect, useRef, useState } from 'react';
import { invokeCheckWebsite } from '../../../core/commands/checkWebsite';
import type { CheckWebsiteResult } from '../../../core/commands/websiteTypes';
import { normalizeSiteUrl } from './siteAddress';

export const CHECK_DELAY_MS = 450;

/**
 * Asks whether the address is already known, 450 ms after its last change. `session` starts
 * afresh (the dialog reopened); only the answer for the latest address and session is kept.
 */
export function useAddressCheck(open: boolean, address: string, session: number) {
    const [result, setResult] = useState<CheckWebsiteResult | null>(null);
    const [checking, setChecking] = useState(false);
    const generation = useRef(0);

    useEffect(() => {
        generation.current += 1;
        const mine = generation.current;
        setResult(null);
        const url = open ? normalizeSiteUrl(address) : null;
        if (url === null) {
            setChecking(false);
            return;
        }
        const timer = window.setTimeout(() => {
            setChecking(true);
            invokeCheckWebsite({ url })
                .then(
                    (answer) => {
                        if (generation.current === mine) setResult(answer);
                    },
                    () => {
                        if (generation.current === mine) setResult(null);
                    },
                )
                .finally(() => {
                    if (generation.current === mine) setChecking(false);
                });
        }, CHECK_DELAY_MS);
        return () => window.clearTimeout(timer);
    }, [open, address, session]);

    return { result, checking };
}
