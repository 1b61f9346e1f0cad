export interface CaseForm {
    label: string;
    value: string;
}

const LATIN = /\p{Script=Latin}/u;
const UPPER = /\p{Lu}/u;
const LOWER = /\p{Ll}/u;
const LETTER = /\p{L}/u;
const DIGIT = /\p{Nd}/u;

// Splits one piece at camel-case boundaries: "XMLHttpRequest2" → XML, Http, Request, 2.
function splitCamel(piece: string): string[] {
    const chars = [...piece];
    const words: string[] = [];
    let current = '';
    chars.forEach((char, i) => {
        const prev = chars[i - 1];
        const next = chars[i + 1];
        const boundary =
            prev !== undefined &&
            ((UPPER.test(char) && (LOWER.test(prev) || DIGIT.test(prev))) ||
                (UPPER.test(char) && UPPER.test(prev) && next !== undefined && LOWER.test(next)) ||
                (DIGIT.test(char) && LETTER.test(prev)) ||
                (LETTER.test(char) && DIGIT.test(prev)));
        if (boundary && current !== '') {
            words.push(current);
            current = '';
        }
        current += char;
    });
    if (current !== '') words.push(current);
    return words;
}

export function splitWords(text: string): string[] {
    return text
        .split(/[\s_-]+/)
        .filter((piece) => piece !== '')
        .flatMap(splitCamel);
}

function capitalise(word: string): string {
    const [first = '', ...rest] = [...word];
    return first.toUpperCase() + rest.join('').toLowerCase();
}

function sentenceCase(text: string): string {
    const lower = text.trim().toLowerCase();
    const chars = [...lower];
    const at = chars.findIndex((char) => LATIN.test(char));
    if (at >= 0) chars[at] = chars[at]!.toUpperCase();
    return chars.join('');
}

export function hasLatinLetter(text: string): boolean {
    return LATIN.test(text);
}

/** The eight forms, in display order; an empty text gives empty forms. */
export function caseForms(text: string): CaseForm[] {
    const words = splitWords(text);
    const lower = words.map((word) => word.toLowerCase());
    const latin = hasLatinLetter(text);
    const trimmed = text.trim();
    const coded = (make: () => string) => (latin ? make() : trimmed);
    return [
        { label: '全大写', value: text.toUpperCase() },
        { label: '全小写', value: text.toLowerCase() },
        {
            label: 'Title Case',
            value: words.map((word) => (LATIN.test(word) ? capitalise(word) : word)).join(' '),
        },
        { label: '句首大写', value: sentenceCase(text) },
        {
            label: 'camelCase',
            value: coded(() => lower.map((word, i) => (i === 0 ? word : capitalise(word))).join('')),
        },
        { label: 'PascalCase', value: coded(() => lower.map(capitalise).join('')) },
        { label: 'snake_case', value: coded(() => lower.join('_')) },
        { label: 'kebab-case', value: coded(() => lower.join('-')) },
    ];
}

export function formsAsText(forms: readonly CaseForm[]): string {
    return forms.map((form) => `${form.label}: ${form.value}`).join('\n');
}
