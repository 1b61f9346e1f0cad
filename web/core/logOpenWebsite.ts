import { recordUsage } from './usage';

function hostOf(url: string): string {
    try {
        return new URL(url.trim()).hostname.replace(/^www\./i, '');
    } catch {
        return '';
    }
}

/** Logs "open_website" with the website's id, or the address's host when it has none. */
export function logOpenWebsite(websiteId: string | null | undefined, url: string): void {
    const id = (websiteId ?? '').trim();
    const target = id !== '' ? id : hostOf(url ?? '');
    if (target !== '') recordUsage('open_website', target);
}
