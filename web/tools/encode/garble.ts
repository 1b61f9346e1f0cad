// Repairs text that was decoded with the wrong character set: the characters are turned back
// into the bytes they came from and decoded again with each candidate encoding.

export const GARBLE_ENCODINGS = ['utf-8', 'gbk', 'gb18030', 'big5'] as const;

// windows-1252 puts these characters at 0x80–0x9F; its mojibake is the commonest kind, and
// their low 8 bits would not give the bytes back.
const WINDOWS_1252_HIGH: ReadonlyMap<number, number> = new Map(
    [
        [0x20ac, 0x80], [0x201a, 0x82], [0x0192, 0x83], [0x201e, 0x84], [0x2026, 0x85],
        [0x2020, 0x86], [0x2021, 0x87], [0x02c6, 0x88], [0x2030, 0x89], [0x0160, 0x8a],
        [0x2039, 0x8b], [0x0152, 0x8c], [0x017d, 0x8e], [0x2018, 0x91], [0x2019, 0x92],
        [0x201c, 0x93], [0x201d, 0x94], [0x2022, 0x95], [0x2013, 0x96], [0x2014, 0x97],
        [0x02dc, 0x98], [0x2122, 0x99], [0x0161, 0x9a], [0x203a, 0x9b], [0x0153, 0x9c],
        [0x017e, 0x9e], [0x0178, 0x9f],
    ],
);

/** One byte per UTF-16 unit: the windows-1252 byte of its 27 high characters, else the low 8 bits. */
export function mojibakeBytes(text: string): Uint8Array {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
        const unit = text.charCodeAt(i);
        bytes[i] = WINDOWS_1252_HIGH.get(unit) ?? unit & 0xff;
    }
    return bytes;
}

/** Share of Chinese characters, less a penalty for replacement characters. */
export function garbleScore(text: string): number {
    let n = 0;
    let chinese = 0;
    let replaced = 0;
    for (const char of text) {
        n += 1;
        const point = char.codePointAt(0)!;
        if (
            (point >= 0x4e00 && point <= 0x9fff) ||
            (point >= 0x3400 && point <= 0x4dbf) ||
            (point >= 0xf900 && point <= 0xfaff)
        ) {
            chinese += 1;
        } else if (point === 0xfffd) {
            replaced += 1;
        }
    }
    if (n === 0) return -1_000_000_000;
    return (chinese / n) * 100 - replaced * 20 - (replaced > 0.3 * n ? 50 : 0);
}

export interface GarbleCandidate {
    encoding: string;
    text: string;
    score: number;
}

export interface GarbleRepair {
    candidates: GarbleCandidate[];
    /** The best candidate scores at least 5 and holds no U+FFFD. */
    reliable: boolean;
}

/** Candidates by score, highest first; equal scores keep the decoder order. */
export function repairGarble(text: string): GarbleRepair {
    const bytes = mojibakeBytes(text);
    const candidates: GarbleCandidate[] = [];
    for (const encoding of GARBLE_ENCODINGS) {
        let decoded: string;
        try {
            decoded = new TextDecoder(encoding).decode(bytes);
        } catch {
            continue;
        }
        if (candidates.some((c) => c.text === decoded)) continue;
        candidates.push({ encoding, text: decoded, score: garbleScore(decoded) });
    }
    candidates.sort((a, b) => b.score - a.score);
    const best = candidates[0];
    return { candidates, reliable: best !== undefined && best.score >= 5 && !best.text.includes('\uFFFD') };
}

export const candidateTitle = (c: GarbleCandidate) => `${c.encoding} · 分数 ${c.score.toFixed(1)}`;
