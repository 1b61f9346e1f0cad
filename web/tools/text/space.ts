export interface SpaceOptions {
    removeInvisible: boolean;
    removeTabs: boolean;
    removeAllSpaces: boolean;
    collapseSpaces: boolean;
    removeBlankLines: boolean;
    trimEdges: boolean;
}

export const DEFAULT_SPACE_OPTIONS: SpaceOptions = {
    removeInvisible: false,
    removeTabs: false,
    removeAllSpaces: false,
    collapseSpaces: true,
    removeBlankLines: true,
    trimEdges: true,
};

export const SPACE_SAMPLE = '  a  b\n  c\n';

/** The cleaning steps, always in this order. */
export function cleanSpaces(text: string, options: SpaceOptions): string {
    let out = text;
    if (options.removeInvisible) out = out.replace(/\u200B|\u200C|\u200D|\uFEFF|\u00A0|\u3000/g, '');
    if (options.removeTabs) out = out.replace(/\t/g, '');
    if (options.removeAllSpaces) out = out.replace(/ /g, '');
    if (options.collapseSpaces) out = out.replace(/[^\S\r\n]+/g, ' ');
    if (options.removeBlankLines) {
        out = out
            .split('\n')
            .filter((line) => line.trim() !== '')
            .join('\n');
    }
    if (options.trimEdges) out = out.replace(/[ \t]+(?=\r\n|\r|\n|$)/g, '').trim();
    return out;
}
