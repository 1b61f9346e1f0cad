import { useState } from 'react';
import { CalendarSection } from './CalendarSection';
import { formatCityTime, readFavoriteCities, toggleFavoriteCity, worldClockCities } from './worldClock';

/** The time in the favourite cities; the chips below add or remove a city. */
export function WorldClockCard({ now }: { now: Date }) {
    const [favorites, setFavorites] = useState(readFavoriteCities);
    const shown = favorites.flatMap((id) => worldClockCities.filter((city) => city.id === id));
    return (
        <CalendarSection title="时区对照" collapsible defaultOpen={false}>
            <ul aria-label="收藏的城市" className="m-0 flex list-none flex-col gap-1 p-0">
                {shown.map((city) => (
                    <li key={city.id} className="flex items-baseline justify-between gap-2 text-zemlo-t3">
                        <span className="text-(--color-zemlo-memo-ink)">{city.name}</span>
                        <span className="text-(--color-zemlo-memo-ink-muted) tabular-nums">
                            {formatCityTime(now, city.timeZone)}
                        </span>
                    </li>
                ))}
            </ul>
            <p className="m-0 mt-2 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">点城市名切换收藏（存在本机）</p>
            <div className="mt-1.5 flex flex-wrap gap-1.5">
                {worldClockCities.map((city) => {
                    const favorite = favorites.includes(city.id);
                    return (
                        <button
                            key={city.id}
                            type="button"
                            aria-pressed={favorite}
                            onClick={() => setFavorites(toggleFavoriteCity(city.id))}
                            className="zemlo-chip zemlo-chip-sm"
                            style={
                                favorite
                                    ? { background: 'var(--zemlo-primary)', color: '#fff' }
                                    : {
                                          background: 'var(--zemlo-memo-input-bg)',
                                          color: 'var(--color-zemlo-memo-ink-muted)',
                                      }
                            }
                        >
                            {city.name}
                        </button>
                    );
                })}
            </div>
        </CalendarSection>
    );
}
