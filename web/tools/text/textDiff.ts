import { diffLines } from 'diff';

export type DiffKind = 'added' | 'removed' | 'same';

export interface DiffLine {
    kind: DiffKind;
    /** The prefixed line, with its line break when the part had one there. */
    text: string;
}

const PREFIX: Record<DiffKind, string> = { added: '+', removed: '-', same: ' ' };

/** Lines per block of a drawn diff. */
export const DIFF_BLOCK_LINES = 200;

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

/**
 * The lines in blocks of up to `size` lines, lines of one kind in a row joined within a block: the
 * view draws one element per run and lays out only the blocks in sight.
 */
export function diffBlocks(lines: readonly DiffLine[], size: number): DiffLine[][] {
    const blocks: DiffLine[][] = [];
    let block: DiffLine[] = [];
    lines.forEach((line, i) => {
        if (i % size === 0) blocks.push((block = []));
        const last = block.at(-1);
        if (last && last.kind === line.kind) last.text += line.text;
        else block.push({ ...line });
    });
    return blocks;
}
