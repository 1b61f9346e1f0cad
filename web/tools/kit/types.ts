/** What the panel passes every tool component. */
export interface ToolProps {
    /** The panel always passes "embedded": a plain column filling the panel body. */
    layout: 'embedded';
    /**
     * Pre-fills the tool's main input. Read once, when the tool is first drawn; later changes
     * are ignored. Tools without an initial input ignore it.
     */
    initialInput?: string;
}

/** The outcome of a tool's pure operation: its values, or the message for the error line. */
export type ToolResult<T extends object = object> = ({ ok: true } & T) | { ok: false; error: string };

export function ok<T extends object>(values: T): { ok: true } & T {
    return { ok: true, ...values };
}

export function fail(error: string): { ok: false; error: string } {
    return { ok: false, error };
}

/** The text a tool starts with: the initial input when it holds anything, else its own default. */
export function initialText(initialInput: string | undefined, fallback = ''): string {
    return initialInput !== undefined && initialInput !== '' ? initialInput : fallback;
}
