import { create } from 'zustand';
import type { LanguagePreference } from '../commands/types';
import { isDesktopShell } from '../invoke';
import {
    readInterestPreferences,
    writePreference,
    type InterestPreferences,
} from './interestPreferences';

export type PanelId = 'none' | 'category' | 'news' | 'tools' | 'chat' | 'memo';
/** What `openPanel` and `togglePanel` accept: a panel, or the sign-in panel. */
export type PanelRequest = PanelId | 'login';

export const DEFAULT_EXPANDED = { width: 466, height: 548 } as const;
export const WIDE_EXPANDED = { width: 1080, height: 760 } as const;

export interface UiState extends InterestPreferences {
    activePanel: PanelId;
    /**
     * The active panel is only rehearsed: drawn unseen while the page idles, so that the first
     * real opening does not pay for the first one. It is no use and nothing a person sees.
     */
    panelRehearsal: boolean;
    isLoginPanelOpen: boolean;
    isAccountMenuOpen: boolean;
    isOccupationPickerOpen: boolean;
    occupationPickerMode: string;
    expandedWidth: number;
    expandedHeight: number;
    /** The last panel change also changed the size class: swap without a transition. */
    panelSwapInstant: boolean;
    chatDraft: string;
    memoTabRequest: string | null;
    resumePanelAfterAuth: PanelRequest | null;
    voiceSearchQuery: string | null;
    contentRevision: number;

    openPanel(panel: PanelRequest): void;
    closePanels(): void;
    /** Starts a rehearsal of `panel` when nothing is open; false when something is. */
    rehearsePanel(panel: Exclude<PanelId, 'none'>): boolean;
    endPanelRehearsal(): void;
    togglePanel(panel: PanelRequest): void;
    openAccountMenu(): void;
    closeAccountMenu(): void;
    toggleAccountMenu(): void;
    openOccupationPicker(mode: string): void;
    closeOccupationPicker(): void;
    setExpandedSize(width: number, height: number): void;
    setSelectedOccupations(ids: string[]): void;
    setOccupationDetails(ids: string[]): void;
    setTopics(ids: string[]): void;
    setLanguagePreference(language: LanguagePreference): void;
    setCustomOccupation(text: string): void;
    completeOccupationOnboarding(occupations: string[]): void;
    bumpContentRevision(): void;
    setChatDraft(text: string): void;
    setMemoTabRequest(tab: string | null): void;
    setResumePanelAfterAuth(panel: PanelRequest | null): void;
    setVoiceSearchQuery(query: string | null): void;
    hydrateOccupationPreferences(): void;
}

/** The panel a person sees: none while one is only rehearsed. */
export function shownPanel(state: Pick<UiState, 'activePanel' | 'panelRehearsal'>): PanelId {
    return state.panelRehearsal ? 'none' : state.activePanel;
}

const isWide = (panel: PanelId) => panel === 'category' || panel === 'tools';

/** The expanded size a move between panels calls for, or null when the size class stays. */
export function sizeForSwitch(
    prev: PanelId,
    next: PanelId,
): { width: number; height: number } | null {
    if (isWide(next) && !isWide(prev)) return WIDE_EXPANDED;
    const entersNews = next === 'news' && prev !== 'news';
    const leavesNews = prev === 'news' && next !== 'news';
    const leavesWide = isWide(prev) && !isWide(next);
    return entersNews || leavesNews || leavesWide ? DEFAULT_EXPANDED : null;
}

function sizeFields(size: { width: number; height: number } | null) {
    // In a plain browser the expanded size never changes here; the swap still counts.
    if (size === null) return { panelSwapInstant: false };
    if (!isDesktopShell()) return { panelSwapInstant: true };
    return { panelSwapInstant: true, expandedWidth: size.width, expandedHeight: size.height };
}

export const useUiStore = create<UiState>()((set, get) => ({
    activePanel: 'none',
    panelRehearsal: false,
    isLoginPanelOpen: false,
    isAccountMenuOpen: false,
    isOccupationPickerOpen: false,
    occupationPickerMode: 'onboarding',
    expandedWidth: DEFAULT_EXPANDED.width,
    expandedHeight: DEFAULT_EXPANDED.height,
    panelSwapInstant: false,
    chatDraft: '',
    memoTabRequest: null,
    resumePanelAfterAuth: null,
    voiceSearchQuery: null,
    contentRevision: 0,
    ...readInterestPreferences(),

    openPanel(panel) {
        if (panel === 'none') {
            get().closePanels();
            return;
        }
        if (panel === 'login') {
            set({
                isLoginPanelOpen: true,
                activePanel: 'none',
                panelRehearsal: false,
                isAccountMenuOpen: false,
                panelSwapInstant: false,
            });
            return;
        }
        set({
            activePanel: panel,
            panelRehearsal: false,
            isLoginPanelOpen: false,
            isAccountMenuOpen: false,
            ...sizeFields(sizeForSwitch(shownPanel(get()), panel)),
        });
    },

    closePanels() {
        const closed = shownPanel(get());
        const resize = closed === 'news' || isWide(closed);
        set({
            activePanel: 'none',
            panelRehearsal: false,
            isLoginPanelOpen: false,
            isAccountMenuOpen: false,
            resumePanelAfterAuth: null,
            ...sizeFields(resize ? DEFAULT_EXPANDED : null),
        });
    },

    rehearsePanel(panel) {
        const state = get();
        const open =
            state.activePanel !== 'none' ||
            state.isLoginPanelOpen ||
            state.isAccountMenuOpen ||
            state.isOccupationPickerOpen;
        if (open) return false;
        set({ activePanel: panel, panelRehearsal: true, panelSwapInstant: true });
        return true;
    },

    endPanelRehearsal() {
        if (get().panelRehearsal) set({ activePanel: 'none', panelRehearsal: false });
    },

    togglePanel(panel) {
        const state = get();
        const showing =
            panel === 'none' ||
            (panel === 'login' ? state.isLoginPanelOpen : shownPanel(state) === panel);
        if (showing) state.closePanels();
        else state.openPanel(panel);
    },

    openAccountMenu() {
        set({
            isAccountMenuOpen: true,
            activePanel: 'none',
            panelRehearsal: false,
            isLoginPanelOpen: false,
        });
    },

    closeAccountMenu() {
        set({ isAccountMenuOpen: false });
    },

    toggleAccountMenu() {
        if (get().isAccountMenuOpen) get().closeAccountMenu();
        else get().openAccountMenu();
    },

    openOccupationPicker(mode) {
        set({ isOccupationPickerOpen: true, occupationPickerMode: mode, isAccountMenuOpen: false });
    },

    closeOccupationPicker() {
        set({ isOccupationPickerOpen: false });
    },

    setExpandedSize(width, height) {
        set({ expandedWidth: Math.round(width), expandedHeight: Math.round(height) });
    },

    setSelectedOccupations(ids) {
        writePreference('selectedOccupations', ids);
        set({ selectedOccupations: ids });
    },

    setOccupationDetails(ids) {
        writePreference('occupationDetails', ids);
        set({ occupationDetails: ids });
    },

    setTopics(ids) {
        writePreference('topics', ids);
        set({ topics: ids });
    },

    setLanguagePreference(language) {
        writePreference('languagePreference', language);
        set({ languagePreference: language });
    },

    setCustomOccupation(text) {
        writePreference('customOccupation', text);
        set({ customOccupation: text });
    },

    completeOccupationOnboarding(occupations) {
        writePreference('selectedOccupations', occupations);
        writePreference('hasCompletedOccupationOnboarding', true);
        set({ selectedOccupations: occupations, hasCompletedOccupationOnboarding: true });
    },

    bumpContentRevision() {
        set({ contentRevision: get().contentRevision + 1 });
    },

    setChatDraft(text) {
        set({ chatDraft: text });
    },

    setMemoTabRequest(tab) {
        set({ memoTabRequest: tab });
    },

    setResumePanelAfterAuth(panel) {
        set({ resumePanelAfterAuth: panel });
    },

    setVoiceSearchQuery(query) {
        set({ voiceSearchQuery: query });
    },

    hydrateOccupationPreferences() {
        set(readInterestPreferences());
    },
}));
