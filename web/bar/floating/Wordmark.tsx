import { useId } from 'react';

/** The product's word-mark, drawn as text so it stays sharp at any scale. */
export function Wordmark({ className = '' }: { className?: string }) {
    const ink = `zemlo-wordmark-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
    return (
        <svg
            viewBox="0 0 96 28"
            role="img"
            aria-label="Zemlo"
            className={className}
            xmlns="http://www.w3.org/2000/svg"
        >
            <defs>
                <linearGradient id={ink} x1="0" y1="0" x2="1" y2="1">
                    <stop offset="0" stopColor="#009dff" />
                    <stop offset="1" stopColor="#4f46e5" />
                </linearGradient>
            </defs>
            <text
                x="48"
                y="21"
                textAnchor="middle"
                fontFamily="var(--font-zemlo-sans)"
                fontSize="22"
                fontWeight="700"
                letterSpacing="-0.5"
                fill={`url(#${ink})`}
            >
                Zemlo
            </text>
        </svg>
    );
}
