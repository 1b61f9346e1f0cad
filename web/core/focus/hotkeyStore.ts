import { create } from 'zustand';
import { isRecord, readJson, writeJson } from '../storage';

export const DEFAULT_TOGGLE_BAR = 'Alt+Space';

// The page has no control for the combination: it is kept here, where a user can change it (the
// README says how).
export const HOTKEY_STORAGE_KEY = 'zemlo-hotkeys';

function storedToggleBar(): string {
    const stored = readJson(HOTKEY_STORAGE_KEY);
    return isRecord(stored) && typeof stored.toggleBar === 'string'
        ? stored.toggleBar
        : DEFAULT_TOGGLE_BAR;
}

export interface HotkeyState {
    /** The global shortcut that summons the bar. */
    toggleBar: string;
    setToggleBar(combination: string): void;
}

export const useHotkeyStore = create<HotkeyState>()((set) => ({
    toggleBar: storedToggleBar(),
    setToggleBar(combination) {
        writeJson(HOTKEY_STORAGE_KEY, { toggleBar: combination });
        set({ toggleBar: combination });
    },
}));
