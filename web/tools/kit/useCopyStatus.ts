import { useCallback, useEffect, useRef, useState } from 'react';
import { copyText } from './copyText';

/** Copying with the status line: `copy` shows what `copyText` resolved to. */
export function useCopyStatus(): {
    status: string;
    setStatus(text: string): void;
    copy(text: string): Promise<string>;
} {
    const [status, setStatus] = useState('');
    const mounted = useRef(true);
    useEffect(() => {
        mounted.current = true;
        return () => {
            mounted.current = false;
        };
    }, []);
    const copy = useCallback(async (text: string) => {
        const result = await copyText(text);
        if (mounted.current) setStatus(result);
        return result;
    }, []);
    return { status, setStatus, copy };
}
