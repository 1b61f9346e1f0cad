import { largest } from '../kit/extremes';

const escapeCell = (cell: string) => cell.trim().replace(/\|/g, '\\|');

const row = (cells: readonly string[]) => `| ${cells.join(' | ')} |`;

/**
 * Tab- or comma-separated lines as a Markdown table; the first line is the header. A "|" in a
 * cell is escaped so the cell stays one column.
 */
export function tableToMarkdown(text: string): string {
    const lines = text.split(/\r?\n/).filter((line) => line.trim() !== '');
    if (lines.length === 0) return '';
    const cells = lines.map((line) => (line.includes('\t') ? line.split('\t') : line.split(',')).map(escapeCell));
    const columns = largest(cells.map((line) => line.length));
    const padded = cells.map((line) => [...line, ...Array<string>(columns - line.length).fill('')]);
    const [header, ...body] = padded;
    return [row(header!), row(Array<string>(columns).fill('---')), ...body.map(row)].join('\n');
}
