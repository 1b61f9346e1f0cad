import { splitLines } from '../kit/text';

/** The lines that hold anything but blanks, joined with "\n". */
export function stripBlankLines(text: string): string {
    return splitLines(text)
        .filter((line) => line.trim() !== '')
        .join('\n');
}
