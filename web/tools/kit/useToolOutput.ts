import { useCallback, useState } from 'react';
import type { ToolResult } from './types';

/** The output of a tool's last operation, or the message of its failure (which empties it). */
export function useToolOutput(): {
    output: string;
    error: string;
    show(result: ToolResult<{ output: string }>): void;
    clear(): void;
} {
    const [state, setState] = useState({ output: '', error: '' });
    const show = useCallback((result: ToolResult<{ output: string }>) => {
        setState(result.ok ? { output: result.output, error: '' } : { output: '', error: result.error });
    }, []);
    const clear = useCallback(() => setState({ output: '', error: '' }), []);
    return { ...state, show, clear };
}
