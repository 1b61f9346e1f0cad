import { recordUsage } from '../../core/usage';

const MAX_LOGGED_LENGTH = 40;
const LEVEL_ID = /^l[123]-/i;
const SENTENCE_MARKS = /[。！？!?]/;
const EMAIL = /[\w.+-]+@[\w-]+(?:\.[\w-]+)*\.[A-Za-z]{2,}/;
const MOBILE = /1[3-9]\d{9}/;

/** Whether a typed search may go to the usage log: no ids, sentences or personal data. */
export function isLoggableSearch(trimmed: string): boolean {
    if (trimmed === '' || [...trimmed].length > MAX_LOGGED_LENGTH) return false;
    if (LEVEL_ID.test(trimmed) || SENTENCE_MARKS.test(trimmed)) return false;
    if (EMAIL.test(trimmed)) return false;
    return !MOBILE.test(trimmed.replace(/[\s-]/g, ''));
}

/** Logs a typed or spoken search as the usage action "search". */
export function logSearch(text: string): void {
    const trimmed = text.trim();
    if (isLoggableSearch(trimmed)) recordUsage('search', trimmed);
}
