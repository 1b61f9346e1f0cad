import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { isEscapeClaimed } from '../../../core/focus/escapeClaims';
import Calculator from './Calculator';

const display = () => screen.getByLabelText('显示').textContent;
// Keys by their text: role queries over the whole keypad are slow in jsdom.
const key = (name: string) => screen.getByText(name, { selector: 'button' });
const click = (...keys: string[]) => keys.forEach((name) => fireEvent.click(key(name)));

describe('Calculator', () => {
    it('computes from the keypad, left to right', () => {
        render(<Calculator />);
        expect(display()).toBe('0');
        click('2', '+', '3', '×', '4', '=');
        expect(display()).toBe('20');
        click('1', '÷', '0', '=');
        expect(display()).toBe('不能除以 0');
        click('7');
        expect(display()).toBe('7');
    });

    it('takes the keyboard and keeps handled keys from the page', () => {
        render(<Calculator />);
        const typed = ['1', '.', '5', 'x', '4', '-', '1', 'Backspace', '2', 'Enter'].map((key) =>
            fireEvent.keyDown(window, { key }),
        );
        expect(display()).toBe('4');
        // fireEvent returns false when the default was prevented.
        expect(typed.every((notPrevented) => !notPrevented)).toBe(true);
        expect(fireEvent.keyDown(window, { key: 'a' })).toBe(true);
        fireEvent.keyDown(window, { key: 'Escape' });
        expect(display()).toBe('0');
    });

    it('keeps Escape from the panel while shown, unless the focus is in a field', () => {
        const escape = () => new KeyboardEvent('keydown', { key: 'Escape' });
        const view = render(
            <>
                <input aria-label="别处" />
                <Calculator />
            </>,
        );
        expect(isEscapeClaimed(escape())).toBe(true);
        screen.getByLabelText('别处').focus();
        expect(isEscapeClaimed(escape())).toBe(false);
        screen.getByLabelText('显示').focus();
        expect(document.activeElement).toBe(screen.getByLabelText('显示'));
        expect(isEscapeClaimed(escape())).toBe(true);
        view.unmount();
        expect(isEscapeClaimed(escape())).toBe(false);
    });

    it('leaves keys typed in an input, and combinations with Ctrl, to them', () => {
        render(
            <>
                <input aria-label="别处" />
                <Calculator />
            </>,
        );
        const input = screen.getByLabelText('别处');
        input.focus();
        expect(fireEvent.keyDown(input, { key: '5' })).toBe(true);
        expect(display()).toBe('0');
        input.blur();
        fireEvent.keyDown(window, { key: '5' });
        expect(fireEvent.keyDown(window, { key: 'x', ctrlKey: true })).toBe(true);
        expect(display()).toBe('5');
    });

    it('does not click a focused key again on Enter', () => {
        render(<Calculator />);
        const seven = key('7');
        click('2', '+');
        fireEvent.click(seven);
        seven.focus();
        fireEvent.keyDown(seven, { key: 'Enter' });
        expect(display()).toBe('9');
    });
});
