import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { signIn } from '../../test/signIn';
import { detectOs, applyPageAttributes } from './pageAttributes';
import { normalisePanelColor, panelColorPresets } from './panelColors';
import {
    readFontSize,
    readMemoPreference,
    readPanelColorPreference,
    setFontSize,
    setPanelColor,
} from './preferences';
import { panelColorStyle, usePanelColor } from './usePanelColor';

beforeEach(() => {
    localStorage.clear();
    document.documentElement.removeAttribute('data-zemlo-font');
});

afterEach(() => {
    signIn(null);
    vi.restoreAllMocks();
});

describe('colour ids', () => {
    it.each([
        ['blue', 'blue'],
        ['mint', 'green'],
        ['sakura', 'pink'],
        ['lemon', 'yellow'],
        ['sky', 'blue'],
        ['lavender', 'purple'],
        ['peach', 'yellow'],
        ['orange', 'gray'],
        ['toString', 'gray'],
        [null, 'gray'],
    ])('%s reads as %s', (stored, colorId) => {
        expect(normalisePanelColor(stored)).toBe(colorId);
    });

    it('offers six presets in menu order', () => {
        expect(panelColorPresets.map((p) => [p.id, p.menuLabel, p.background])).toEqual([
            ['yellow', '黄色', '#FEF49C'],
            ['blue', '蓝色', '#ADF4FF'],
            ['green', '绿色', '#B2FFA0'],
            ['pink', '粉色', '#FFC7C7'],
            ['purple', '紫色', '#B6CAFF'],
            ['gray', '灰色', '#EEEEEE'],
        ]);
    });
});

describe('stored preferences', () => {
    it('an older colour in the combined setting is translated and written back', () => {
        localStorage.setItem(
            'zemlo.memo.pref.u1',
            JSON.stringify({ colorId: 'sakura', fontSize: 'xl' }),
        );
        expect(readMemoPreference('u1')).toEqual({ colorId: 'pink', fontSize: 'md' });
        expect(JSON.parse(localStorage.getItem('zemlo.memo.pref.u1')!)).toEqual({
            colorId: 'pink',
            fontSize: 'md',
        });
    });

    it.each([
        [
            'a colour key wins, an unknown one reads gray without fallback',
            'orange',
            { colorId: 'blue' },
            'gray',
        ],
        ['without a colour key the combined setting serves', null, { colorId: 'green' }, 'green'],
        ['unreadable combined setting gives gray', null, 'not json', 'gray'],
        ['nothing stored gives gray', null, null, 'gray'],
    ])('%s', (_name, colorKey, pref, colorId) => {
        if (colorKey !== null) localStorage.setItem('zemlo.ui.color.u1', colorKey);
        if (pref !== null) {
            localStorage.setItem(
                'zemlo.memo.pref.u1',
                typeof pref === 'string' ? pref : JSON.stringify(pref),
            );
        }
        expect(readPanelColorPreference('u1')).toBe(colorId);
    });

    it('storage that throws gives the defaults', () => {
        vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
            throw new DOMException('denied', 'SecurityError');
        });
        expect([readPanelColorPreference('u1'), readFontSize('u1')]).toEqual(['gray', 'md']);
    });

    it('setting the colour writes both keys, keeps the font size and tells every panel', () => {
        localStorage.setItem(
            'zemlo.memo.pref.u1',
            JSON.stringify({ colorId: 'gray', fontSize: 'lg' }),
        );
        const events: unknown[] = [];
        window.addEventListener('zemlo-panel-color', (e) => events.push((e as CustomEvent).detail));

        setPanelColor('purple', ' u1 ');

        expect(localStorage.getItem('zemlo.ui.color.u1')).toBe('purple');
        expect(JSON.parse(localStorage.getItem('zemlo.memo.pref.u1')!)).toEqual({
            colorId: 'purple',
            fontSize: 'lg',
        });
        expect(events).toEqual([{ colorId: 'purple', target: 'global' }]);
    });

    it('setting the font size writes, applies and announces it; the guest key is separate', () => {
        const events: unknown[] = [];
        window.addEventListener('zemlo-font-size', (e) => events.push((e as CustomEvent).detail));

        setFontSize('lg', null);

        expect(localStorage.getItem('zemlo.ui.fontSize.guest')).toBe('lg');
        expect(JSON.parse(localStorage.getItem('zemlo.memo.pref.guest')!)).toEqual({
            colorId: 'gray',
            fontSize: 'lg',
        });
        expect(document.documentElement.getAttribute('data-zemlo-font')).toBe('lg');
        expect(events).toEqual([{ fontSize: 'lg' }]);
        expect([readFontSize(''), readFontSize('u1')]).toEqual(['lg', 'md']);
    });

    it('a font-size key that is no size falls back to the combined setting', () => {
        localStorage.setItem('zemlo.ui.fontSize.u1', 'huge');
        localStorage.setItem(
            'zemlo.memo.pref.u1',
            JSON.stringify({ colorId: 'gray', fontSize: 'sm' }),
        );
        expect(readFontSize('u1')).toBe('sm');
    });
});

describe('usePanelColor', () => {
    it('follows the signed-in user and every colour event', () => {
        localStorage.setItem('zemlo.ui.color.guest', 'blue');
        const { result } = renderHook(() => usePanelColor('news'));
        expect(result.current).toBe('blue');

        // A guest who picked blue and signs in sees the user's own colour.
        act(() => signIn('u1'));
        expect(result.current).toBe('gray');

        act(() => setPanelColor('pink', 'u1'));
        expect(result.current).toBe('pink');
        act(() => {
            window.dispatchEvent(
                new CustomEvent('zemlo-panel-color', { detail: { colorId: 'sky' } }),
            );
        });
        expect(result.current).toBe('blue');
    });

    it('panelColorStyle paints the paper and merges the extra style over it', () => {
        expect(panelColorStyle()).toEqual({
            background: '#FEF49C',
            color: 'var(--color-zemlo-memo-ink)',
            borderColor: 'var(--color-zemlo-memo-hairline)',
            boxShadow: 'var(--zemlo-memo-shadow), 0 0 0 1px var(--color-zemlo-memo-hairline)',
        });
        expect(panelColorStyle('green', { background: 'red', width: 3 })).toMatchObject({
            background: 'red',
            width: 3,
            color: 'var(--color-zemlo-memo-ink)',
        });
    });
});

describe('page attributes', () => {
    it.each([
        ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120', 'windows'],
        ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'mac'],
        ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', 'mac'],
        ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)', 'mac'],
        ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'other'],
    ])('%s is %s', (agent, os) => {
        expect(detectOs(agent)).toBe(os);
    });

    it('sets the platform and the signed-out font size on the html element', () => {
        localStorage.setItem('zemlo.ui.fontSize.guest', 'sm');
        applyPageAttributes();
        expect(document.documentElement.getAttribute('data-zemlo-os')).toBe('other');
        expect(document.documentElement.getAttribute('data-zemlo-font')).toBe('sm');
    });
});
