import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { useUiStore, type PanelRequest } from './uiStore';

const ui = () => useUiStore.getState();
const size = () => [ui().expandedWidth, ui().expandedHeight];

beforeEach(() => {
    localStorage.clear();
    useUiStore.setState(useUiStore.getInitialState());
});

afterEach(() => {
    vi.restoreAllMocks();
});

describe('panels and size classes inside the desktop shell', () => {
    let shell: FakeShell;
    beforeEach(() => {
        shell = installFakeShell();
    });
    afterEach(() => shell.uninstall());

    // Each step: the request ("drag": the user resizes to about 600 × 700), then the size and
    // whether the swap is instant afterwards.
    it.each<[string, [PanelRequest | 'close' | 'drag', number, number, boolean][]]>([
        [
            'chat → tools → navigator → notebook',
            [
                ['chat', 466, 548, false],
                ['tools', 1080, 760, true],
                ['category', 1080, 760, false],
                ['memo', 466, 548, true],
            ],
        ],
        [
            'newspaper from nothing, then closed',
            [
                ['news', 466, 548, true],
                ['close', 466, 548, true],
            ],
        ],
        [
            'a user size survives chat and notebook, not the newspaper',
            [
                ['chat', 466, 548, false],
                ['drag', 600, 700, false],
                ['memo', 600, 700, false],
                ['news', 466, 548, true],
                ['chat', 466, 548, true],
            ],
        ],
        [
            'newspaper to navigator and back',
            [
                ['news', 466, 548, true],
                ['category', 1080, 760, true],
                ['news', 466, 548, true],
            ],
        ],
        [
            'the sign-in panel neither resizes nor swaps instantly',
            [
                ['tools', 1080, 760, true],
                ['login', 1080, 760, false],
            ],
        ],
        [
            'closing a chat keeps the size',
            [
                ['chat', 466, 548, false],
                ['drag', 600, 700, false],
                ['close', 600, 700, false],
            ],
        ],
    ])('%s', (_name, steps) => {
        for (const [request, width, height, instant] of steps) {
            if (request === 'close') ui().closePanels();
            else if (request === 'drag') ui().setExpandedSize(599.6, 700.2);
            else ui().openPanel(request);
            expect([request, ...size(), ui().panelSwapInstant]).toEqual([
                request,
                width,
                height,
                instant,
            ]);
        }
    });

    it('opening a panel closes the sign-in panel and the account menu', () => {
        ui().openPanel('login');
        expect(ui()).toMatchObject({ isLoginPanelOpen: true, activePanel: 'none' });
        ui().openAccountMenu();
        expect(ui()).toMatchObject({ isAccountMenuOpen: true, isLoginPanelOpen: false });
        ui().openPanel('news');
        expect(ui()).toMatchObject({
            activePanel: 'news',
            isLoginPanelOpen: false,
            isAccountMenuOpen: false,
        });
    });
});

describe('a panel rehearsed unseen', () => {
    let shell: FakeShell;
    beforeEach(() => {
        shell = installFakeShell();
    });
    afterEach(() => shell.uninstall());

    it('changes no size, and a real opening meanwhile counts from nothing', () => {
        expect(ui().rehearsePanel('tools')).toBe(true);
        expect([ui().activePanel, ui().panelRehearsal, ...size()]).toEqual(['tools', true, 466, 548]);
        ui().openPanel('memo');
        expect([ui().activePanel, ui().panelRehearsal, ...size(), ui().panelSwapInstant]).toEqual([
            'memo',
            false,
            466,
            548,
            false,
        ]);
        ui().endPanelRehearsal();
        expect(ui().activePanel).toBe('memo');
    });

    it.each<[string, () => void, string]>([
        ['toggling the rehearsed panel opens it', () => ui().togglePanel('tools'), 'tools'],
        ['closing ends it', () => ui().closePanels(), 'none'],
        ['the account menu ends it', () => ui().openAccountMenu(), 'none'],
        ['its end closes it', () => ui().endPanelRehearsal(), 'none'],
    ])('%s', (_name, act, panel) => {
        ui().rehearsePanel('tools');
        act();
        expect([ui().activePanel, ui().panelRehearsal]).toEqual([panel, false]);
    });

    it('does not start over anything open', () => {
        ui().openPanel('login');
        expect(ui().rehearsePanel('tools')).toBe(false);
        ui().openPanel('news');
        expect(ui().rehearsePanel('tools')).toBe(false);
        expect([ui().activePanel, ui().panelRehearsal]).toEqual(['news', false]);
    });
});

describe('panels outside the desktop shell', () => {
    it('never change the expanded size but still report instant swaps', () => {
        ui().openPanel('tools');
        expect([...size(), ui().panelSwapInstant]).toEqual([466, 548, true]);
        ui().openPanel('memo');
        expect([...size(), ui().panelSwapInstant]).toEqual([466, 548, true]);
    });
});

describe('togglePanel', () => {
    it.each<[string, () => void, PanelRequest, string, boolean]>([
        ['the showing newspaper closes', () => ui().openPanel('news'), 'news', 'none', false],
        ['another panel opens', () => ui().openPanel('news'), 'chat', 'chat', false],
        ['"none" closes whatever shows', () => ui().openPanel('memo'), 'none', 'none', false],
        ['the showing sign-in panel closes', () => ui().openPanel('login'), 'login', 'none', false],
        ['the sign-in panel opens over nothing', () => undefined, 'login', 'none', true],
        ['a panel does not count as "login"', () => ui().openPanel('chat'), 'login', 'none', true],
    ])('%s', (_name, before, toggled, panel, loginOpen) => {
        before();
        ui().togglePanel(toggled);
        expect([ui().activePanel, ui().isLoginPanelOpen]).toEqual([panel, loginOpen]);
    });

    it('closing forgets the panel to resume after sign-in', () => {
        ui().setResumePanelAfterAuth('category');
        ui().openPanel('login');
        ui().togglePanel('login');
        expect(ui().resumePanelAfterAuth).toBeNull();
    });
});

describe('overlays', () => {
    it('the picker closes the account menu; the menu toggles', () => {
        ui().toggleAccountMenu();
        expect(ui().isAccountMenuOpen).toBe(true);
        ui().openOccupationPicker('edit');
        expect(ui()).toMatchObject({
            isOccupationPickerOpen: true,
            occupationPickerMode: 'edit',
            isAccountMenuOpen: false,
        });
        ui().closeOccupationPicker();
        expect(ui().isOccupationPickerOpen).toBe(false);
    });
});

describe('interest preferences in storage', () => {
    it('round-trip through their keys as JSON', () => {
        ui().setSelectedOccupations(['developer']);
        ui().setOccupationDetails(['frontend']);
        ui().setTopics(['ai']);
        ui().setLanguagePreference('en');
        ui().setCustomOccupation('木匠');
        ui().completeOccupationOnboarding(['designer']);

        expect({ ...localStorage }).toEqual({
            'zemlo.selectedOccupations': '["designer"]',
            'zemlo.occupationDetails': '["frontend"]',
            'zemlo.topics': '["ai"]',
            'zemlo.languagePreference': '"en"',
            'zemlo.customOccupation': '"木匠"',
            'zemlo.hasCompletedOccupationOnboarding': 'true',
        });
        useUiStore.setState(useUiStore.getInitialState());
        ui().hydrateOccupationPreferences();
        expect(ui()).toMatchObject({
            selectedOccupations: ['designer'],
            occupationDetails: ['frontend'],
            topics: ['ai'],
            languagePreference: 'en',
            customOccupation: '木匠',
            hasCompletedOccupationOnboarding: true,
        });
    });

    it.each([
        ['"both"', '"zh"'],
        ['both', '"zh"'],
        ['"en"', '"en"'],
    ])('a stored language %s reads as its normal form and is written back', (stored, after) => {
        localStorage.setItem('zemlo.languagePreference', stored);
        ui().hydrateOccupationPreferences();
        expect(localStorage.getItem('zemlo.languagePreference')).toBe(after);
        expect(ui().languagePreference).toBe(JSON.parse(after));
    });

    it('garbage reads as the defaults', () => {
        localStorage.setItem('zemlo.selectedOccupations', '{"a":1}');
        localStorage.setItem('zemlo.topics', 'not json');
        localStorage.setItem('zemlo.customOccupation', '42');
        localStorage.setItem('zemlo.hasCompletedOccupationOnboarding', '"yes"');
        ui().hydrateOccupationPreferences();
        expect(ui()).toMatchObject({
            selectedOccupations: [],
            topics: [],
            customOccupation: '',
            hasCompletedOccupationOnboarding: false,
        });
    });

    it('failing storage gives the defaults and writes still change the state', () => {
        vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
            throw new DOMException('denied', 'SecurityError');
        });
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
            throw new DOMException('full', 'QuotaExceededError');
        });
        ui().hydrateOccupationPreferences();
        expect(ui().languagePreference).toBe('zh');
        ui().setTopics(['ai']);
        expect(ui().topics).toEqual(['ai']);
    });
});
