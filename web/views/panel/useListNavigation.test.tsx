import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { APP_KEY_EVENT, createKeyRouter } from '../../core/focus/keyRouting';
import { setKeyWindow } from '../../core/focus/keyWindow';
import { ListItemHighlight } from './ListItemHighlight';
import { PRESSED_MS, useListNavigation, type ListNavigation } from './useListNavigation';

let nav: ListNavigation;
const activated: number[] = [];

function List({
    count,
    enabled = true,
    resetKey,
}: {
    count: number;
    enabled?: boolean;
    resetKey?: string;
}) {
    nav = useListNavigation({ enabled, count, resetKey, onActivate: (i) => activated.push(i) });
    return (
        <div>
            <input type="search" aria-label="search" />
            <input type="text" aria-label="text" />
            <input type="number" aria-label="number" />
            <input data-zemlo-key-sink="" aria-label="sink" />
            <textarea aria-label="area" />
            <button type="button">button</button>
            <a href="https://example.com">link</a>
            {Array.from({ length: count }, (_, i) => (
                <ListItemHighlight key={i} active={i === nav.index} pressed={nav.pressed}>
                    {`item ${i}`}
                </ListItemHighlight>
            ))}
        </div>
    );
}

function press(key: string, init: KeyboardEventInit = {}): KeyboardEvent {
    const event = new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true, ...init });
    act(() => {
        (document.activeElement ?? document.body).dispatchEvent(event);
    });
    return event;
}

const focus = (label: string) =>
    act(() => (document.querySelector(`[aria-label="${label}"]`) as HTMLElement).focus());

let scrolled: Element[];

beforeEach(() => {
    activated.length = 0;
    scrolled = [];
    Element.prototype.scrollIntoView = function (this: Element) {
        scrolled.push(this);
    };
    vi.useFakeTimers({
        toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'],
    });
    setKeyWindow(true);
});

afterEach(() => {
    vi.useRealTimers();
    act(() => (document.activeElement as HTMLElement | null)?.blur());
});

describe('useListNavigation', () => {
    it('wraps both ways: five downs from 0 end at 0, up from 0 goes to the last', () => {
        render(<List count={5} />);
        for (let i = 1; i <= 5; i++) {
            const event = press('ArrowDown');
            expect(event.defaultPrevented).toBe(true);
            expect(nav.index).toBe(i % 5);
        }
        press('ArrowUp');
        expect(nav.index).toBe(4);
        expect(document.querySelectorAll('[data-kb-active="true"]')).toHaveLength(1);
        expect(document.querySelector('[data-kb-active="true"]')!.textContent).toBe('item 4');
    });

    it.each([
        ['search', true, true],
        ['sink', true, true],
        ['text', false, true],
        ['number', false, false],
        ['area', false, false],
        ['button', true, false],
        ['link', true, false],
    ])('with the focus on %s: arrows %s, Enter %s', (label, arrows, enter) => {
        render(<List count={3} />);
        if (label === 'button') act(() => document.querySelector('button')!.focus());
        else if (label === 'link') act(() => document.querySelector('a')!.focus());
        else focus(label);
        const down = press('ArrowDown');
        expect(nav.index).toBe(arrows ? 1 : 0);
        expect(down.defaultPrevented).toBe(arrows);
        const enterEvent = press('Enter');
        expect(enterEvent.defaultPrevented).toBe(enter);
        expect(activated).toEqual(enter ? [nav.index] : []);
    });

    it('leaves modified keys and IME composition alone', () => {
        render(<List count={3} />);
        press('ArrowDown', { ctrlKey: true });
        press('ArrowDown', { altKey: true });
        press('ArrowDown', { isComposing: true });
        press('Enter', { metaKey: true });
        expect(nav.index).toBe(0);
        expect(activated).toEqual([]);
    });

    it('activates the highlighted entry and is pressed for 120 ms', () => {
        render(<List count={3} />);
        press('ArrowDown');
        press('Enter');
        expect(activated).toEqual([1]);
        expect(nav.pressed).toBe(true);
        act(() => {
            vi.advanceTimersByTime(PRESSED_MS - 1);
        });
        expect(nav.pressed).toBe(true);
        act(() => {
            vi.advanceTimersByTime(1);
        });
        expect(nav.pressed).toBe(false);
    });

    it('with count 0 suppresses nothing and activates nothing', () => {
        render(<List count={0} />);
        expect(press('ArrowDown').defaultPrevented).toBe(false);
        expect(press('Enter').defaultPrevented).toBe(false);
        expect(activated).toEqual([]);
        expect(nav.index).toBe(0);
    });

    it('returns to the first entry when the count changes', () => {
        const { rerender } = render(<List count={4} />);
        press('ArrowUp');
        expect(nav.index).toBe(3);
        rerender(<List count={6} />);
        expect(nav.index).toBe(0);
        press('Enter');
        expect(activated).toEqual([0]);
    });

    it('returns to the first entry for another list of the same length', () => {
        const { rerender } = render(<List count={4} resetKey="a" />);
        press('ArrowDown');
        rerender(<List count={4} resetKey="a" />);
        expect(nav.index).toBe(1);
        rerender(<List count={4} resetKey="b" />);
        expect(nav.index).toBe(0);
        press('ArrowDown');
        expect(nav.index).toBe(1);
    });

    it('keeps the index while disabled and stops listening', () => {
        const { rerender } = render(<List count={4} />);
        press('ArrowDown');
        press('ArrowDown');
        rerender(<List count={4} enabled={false} />);
        press('ArrowDown');
        press('Enter');
        expect(nav.index).toBe(2);
        expect(activated).toEqual([]);
        rerender(<List count={4} />);
        press('ArrowDown');
        expect(nav.index).toBe(3);
    });

    it('scrolls the highlighted entry into view on the next frame, a pending frame cancelled', () => {
        render(<List count={3} />);
        act(() => {
            vi.advanceTimersToNextFrame();
        });
        scrolled = [];
        press('ArrowDown');
        press('ArrowDown');
        act(() => {
            vi.advanceTimersToNextFrame();
        });
        expect(scrolled.map((el) => el.textContent)).toEqual(['item 2']);
    });

    it('moves once per press from a bare zemlo-app-key (no keydown behind it)', () => {
        render(<List count={3} />);
        act(() => {
            window.dispatchEvent(
                new CustomEvent(APP_KEY_EVENT, { detail: { key: 'ArrowDown', shiftKey: false } }),
            );
        });
        expect(nav.index).toBe(1);
    });
});

describe('useListNavigation with the key routing installed', () => {
    let route: (event: KeyboardEvent) => void;
    let clock: number;

    const installRouting = () => {
        clock = 1_000;
        route = createKeyRouter(() => clock);
        window.addEventListener('keydown', route, true);
    };

    afterEach(() => window.removeEventListener('keydown', route, true));

    it.each([
        ['routing first', true],
        ['hook first', false],
    ])('one press moves one entry (%s)', (_name, routingFirst) => {
        if (routingFirst) installRouting();
        render(<List count={2} />);
        if (!routingFirst) installRouting();
        focus('search');
        const first = press('ArrowDown');
        expect(nav.index).toBe(1);
        expect(first.defaultPrevented).toBe(true);
        clock += 100;
        press('ArrowDown');
        expect(nav.index).toBe(0);
        clock += 100;
        press('ArrowUp');
        expect(nav.index).toBe(1);
    });

    it('a quick second press the routing does not pass on still moves once, by its keydown', () => {
        installRouting();
        render(<List count={5} />);
        press('ArrowDown');
        clock += 10;
        press('ArrowDown');
        expect(nav.index).toBe(2);
    });

    it('works on when the routing stands aside (window not the key window)', () => {
        installRouting();
        setKeyWindow(false);
        render(<List count={3} />);
        press('ArrowDown');
        expect(nav.index).toBe(1);
    });
});
