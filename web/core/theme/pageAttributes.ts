import { applyFontSize, readFontSize } from './preferences';

export type PageOs = 'windows' | 'mac' | 'other';

export function detectOs(userAgent: string): PageOs {
    if (/Windows/i.test(userAgent)) return 'windows';
    if (/Mac|iPhone|iPad/i.test(userAgent)) return 'mac';
    return 'other';
}

/** At page load: the platform tweaks of the style sheet and the signed-out font size. */
export function applyPageAttributes(): void {
    document.documentElement.setAttribute('data-zemlo-os', detectOs(navigator.userAgent));
    applyFontSize(readFontSize(null));
}
