import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { signIn } from '../test/signIn';
import { cyclePanel, slideDirection } from '../core/focus/panelOrder';
import type { PanelId } from '../core/stores/uiStore';
import { usePanelViews } from './usePanelLifecycle';

describe('slide direction', () => {
    it.each([
        ['memo', 'chat', 1],
        ['chat', 'memo', -1],
        ['chat', 'category', 1],
        ['tools', 'category', -1],
        ['chat', 'news', 1],
        ['chat', 'tools', -1],
        ['none', 'news', 0],
        ['news', 'none', 0],
        ['news', 'news', 0],
    ] as const)('from %s to %s is %i', (prev, next, direction) => {
        expect(slideDirection(prev, next)).toBe(direction);
    });

    it('cycles with wrap-around; a panel outside the order counts as the first', () => {
        expect(cyclePanel('memo', 1)).toBe('chat');
        expect(cyclePanel('none', 1)).toBe('category');
        expect(cyclePanel('none', -1)).toBe('memo');
    });
});

describe('panel views', () => {
    let shell: FakeShell;

    beforeEach(() => {
        shell = installFakeShell();
        shell.answer('log_user_action', null);
        shell.answer('stop_speaking', null);
        signIn('u1');
    });

    afterEach(() => shell.uninstall());

    it('logs each panel shown and stops read-aloud whenever the newspaper is not open', () => {
        const { rerender } = renderHook(({ panel }) => usePanelViews(panel), {
            initialProps: { panel: 'none' as PanelId },
        });
        for (const panel of ['news', 'memo', 'news', 'category'] as const) rerender({ panel });

        const seen = shell.calls.map((c) =>
            c.cmd === 'log_user_action' ? `view ${String(c.args.target)}` : c.cmd,
        );
        expect(seen).toEqual([
            'stop_speaking',
            'view news',
            'view memo',
            'stop_speaking',
            // the same view again within 2 s is not logged twice
            'view nav',
            'stop_speaking',
        ]);
    });
});
