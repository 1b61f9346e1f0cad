// A keyword-driven SQL formatter: clause keywords start lines, AND/OR are indented, commas and
// comparison operators are spaced. Literals and comments are kept exactly as written.
import { fail, ok, type ToolResult } from '../kit/types';

export interface SqlFormatOptions {
    indent: 2 | 4;
    upper: boolean;
}

export const SQL_SAMPLE = 'select a,b from t where a=1 and b=2 order by a desc';

const MARK = '\uE000';
// Stands for the line break that ends a line comment until the lines are laid out.
const COMMENT_END = '\uE001';

const MULTI_WORD = [
    'LEFT OUTER JOIN',
    'RIGHT OUTER JOIN',
    'FULL OUTER JOIN',
    'INNER JOIN',
    'LEFT JOIN',
    'RIGHT JOIN',
    'FULL JOIN',
    'CROSS JOIN',
    'GROUP BY',
    'ORDER BY',
    'INSERT INTO',
];
const SINGLE_WORD = [
    'SELECT', 'FROM', 'WHERE', 'HAVING', 'LIMIT', 'JOIN', 'ON', 'INSERT', 'UPDATE', 'DELETE',
    'VALUES', 'SET', 'AND', 'OR', 'AS', 'DISTINCT', 'UNION', 'ALL', 'INTO', 'BY', 'DESC', 'ASC',
    'NULL', 'NOT', 'IN', 'LIKE', 'IS', 'BETWEEN', 'EXISTS', 'CASE', 'WHEN', 'THEN', 'ELSE', 'END',
];
const CLAUSES = [
    'SELECT', 'FROM', 'WHERE', 'GROUP BY', 'ORDER BY', 'HAVING', 'LIMIT', 'JOIN', 'LEFT JOIN',
    'RIGHT JOIN', 'INNER JOIN', 'FULL JOIN', 'CROSS JOIN', 'LEFT OUTER JOIN', 'RIGHT OUTER JOIN',
    'FULL OUTER JOIN', 'ON', 'INSERT', 'INSERT INTO', 'UPDATE', 'DELETE', 'VALUES', 'SET',
].sort((a, b) => b.length - a.length);

const wordsPattern = (keyword: string) => keyword.split(' ').join('\\s+');

const KEYWORD_CASE = [
    new RegExp(`\\b(?:${MULTI_WORD.map(wordsPattern).join('|')})\\b`, 'gi'),
    new RegExp(`\\b(?:${SINGLE_WORD.join('|')})\\b`, 'gi'),
];

function clausePattern(upper: boolean): RegExp {
    const words = CLAUSES.map((k) => (upper ? k : k.toLowerCase()));
    return new RegExp(` *\\b(${words.join('|')})\\b`, 'g');
}

/** Quoted texts and comments replaced by numbered markers, each kept in `items`. */
function protect(sql: string): { text: string; items: string[] } {
    const items: string[] = [];
    let text = '';
    let i = 0;
    const keep = (end: number) => {
        text += `${MARK}${items.length}${MARK}`;
        items.push(sql.slice(i, end));
        i = end;
    };
    while (i < sql.length) {
        const char = sql[i]!;
        if (char === "'" || char === '"') {
            let j = i + 1;
            while (j < sql.length) {
                if (sql[j] === '\\') j += 2;
                else if (sql[j] === char && char === "'" && sql[j + 1] === "'") j += 2;
                else if (sql[j] === char) break;
                else j++;
            }
            keep(Math.min(j + 1, sql.length));
        } else if (char === '`') {
            const end = sql.indexOf('`', i + 1);
            keep(end === -1 ? sql.length : end + 1);
        } else if (sql.startsWith('--', i)) {
            const end = sql.slice(i).search(/\r|\n/);
            keep(end === -1 ? sql.length : i + end);
            text += COMMENT_END;
        } else if (sql.startsWith('/*', i)) {
            const end = sql.indexOf('*/', i + 2);
            keep(end === -1 ? sql.length : end + 2);
        } else {
            text += char;
            i++;
        }
    }
    return { text, items };
}

function tidyLine(line: string): string {
    const indent = /^ */.exec(line)![0];
    const rest = line
        .slice(indent.length)
        .replace(/,\s*/g, ', ')
        .replace(/\s*([=<>!]+)\s*/g, ' $1 ')
        .replace(/ {2,}/g, ' ')
        .trim();
    return indent + rest;
}

export function formatSql(sql: string, options: SqlFormatOptions): ToolResult<{ output: string }> {
    if (sql.trim() === '') return fail('请输入 SQL');
    const { text: bare, items } = protect(sql);
    let text = bare.replace(/\s+/g, ' ').trim();
    for (const pattern of KEYWORD_CASE) {
        text = text.replace(pattern, (word) => {
            const single = word.replace(/\s+/g, ' ');
            return options.upper ? single.toUpperCase() : single.toLowerCase();
        });
    }
    text = text.replace(clausePattern(options.upper), (whole, keyword: string, offset: number) =>
        offset === 0 ? whole : `\n${keyword}`,
    );
    const indent = ' '.repeat(options.indent);
    const andOr = options.upper ? 'AND|OR' : 'and|or';
    text = text.replace(new RegExp(` *\\b(${andOr})\\b`, 'g'), (whole, keyword: string, offset: number) =>
        offset === 0 ? whole : `\n${indent}${keyword}`,
    );
    // What follows a line comment starts its own line; one already begun needs no second.
    text = text.replace(new RegExp(`${COMMENT_END} *\\n?`, 'g'), '\n');
    const laidOut = text.split('\n').map(tidyLine).filter((line) => line.trim() !== '').join('\n').trim();
    return ok({ output: laidOut.replace(new RegExp(`${MARK}(\\d+)${MARK}`, 'g'), (_, n: string) => items[Number(n)]!) });
}
