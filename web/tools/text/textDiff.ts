import { diffLines } from 'diff';

export type DiffKind = 'added' | 'removed' | 'same';

export interface DiffLine {
    kind: DiffKind;
    /** The prefixed line, with its line break when the part had one there. */
    text: string;
}

const PREFIX: Record<DiffKind, string> = { added: '+', removed: '-', same: ' ' };

/** The line diff of the two texts, each line prefixed with "+", "-" or a blank, then a blank. */
export function compareTexts(original: string, changed: string): DiffLine[] {
    const lines: DiffLine[] = [];
    for (const part of diffLines(original, changed)) {
        const kind: DiffKind = part.added ? 'added' : part.removed ? 'removed' : 'same';
        const pieces = part.value.split('\n');
        const endsWithBreak = pieces.at(-1) === '';
        if (endsWithBreak) pieces.pop();
        pieces.forEach((piece, i) => {
            const last = i === pieces.length - 1;
            lines.push({ kind, text: `${PREFIX[kind]} ${piece}${!last || endsWithBreak ? '\n' : ''}` });
        });
    }
    return lines;
}
