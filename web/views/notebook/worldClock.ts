import { readJson, writeJson } from '../../core/storage';

export interface WorldCity {
    id: string;
    name: string;
    timeZone: string;
}

export const worldClockCities: readonly WorldCity[] = [
    { id: 'beijing', name: '北京', timeZone: 'Asia/Shanghai' },
    { id: 'hongkong', name: '香港', timeZone: 'Asia/Hong_Kong' },
    { id: 'taipei', name: '台北', timeZone: 'Asia/Taipei' },
    { id: 'tokyo', name: '东京', timeZone: 'Asia/Tokyo' },
    { id: 'singapore', name: '新加坡', timeZone: 'Asia/Singapore' },
    { id: 'london', name: '伦敦', timeZone: 'Europe/London' },
    { id: 'paris', name: '巴黎', timeZone: 'Europe/Paris' },
    { id: 'newyork', name: '纽约', timeZone: 'America/New_York' },
    { id: 'losangeles', name: '洛杉矶', timeZone: 'America/Los_Angeles' },
    { id: 'sydney', name: '悉尼', timeZone: 'Australia/Sydney' },
];

export const FAVORITE_CITIES_KEY = 'zemlo.timezone.favorites';
const DEFAULT_FAVORITES = ['beijing', 'newyork', 'london'] as const;

const isCity = (id: string) => worldClockCities.some((city) => city.id === id);

/** The stored favourite cities; anything unreadable, or nothing left, gives the default three. */
export function readFavoriteCities(): string[] {
    const stored = readJson(FAVORITE_CITIES_KEY);
    if (!Array.isArray(stored)) return [...DEFAULT_FAVORITES];
    const ids = stored.map((id) => String(id)).filter(isCity);
    return ids.length === 0 ? [...DEFAULT_FAVORITES] : ids;
}

export function writeFavoriteCities(ids: readonly string[]): void {
    writeJson(FAVORITE_CITIES_KEY, ids.filter(isCity));
}

/** Adds the city at the end of the favourites, or removes it; gives the new list. */
export function toggleFavoriteCity(id: string): string[] {
    const ids = readFavoriteCities();
    const next = ids.includes(id) ? ids.filter((known) => known !== id) : [...ids, id];
    writeFavoriteCities(next);
    return next;
}

// Building a formatter costs far more than using one; the clock draws every 30 s.
const cityFormats = new Map<string, Intl.DateTimeFormat>();

function cityFormat(timeZone: string): Intl.DateTimeFormat {
    let format = cityFormats.get(timeZone);
    if (format === undefined) {
        format = new Intl.DateTimeFormat('zh-CN', {
            timeZone,
            month: '2-digit',
            day: '2-digit',
            weekday: 'short',
            hour: '2-digit',
            minute: '2-digit',
            hourCycle: 'h23',
        });
        cityFormats.set(timeZone, format);
    }
    return format;
}

/** Date, weekday and time of day in the zone, or "无效时区" where the platform lacks it. */
export function formatCityTime(time: Date, timeZone: string): string {
    try {
        return cityFormat(timeZone).format(time);
    } catch {
        return '无效时区';
    }
}
