import { create } from 'zustand';

export const DEFAULT_TOGGLE_BAR = 'Alt+Space';

export interface HotkeyState {
    /** The global shortcut that summons the bar. */
    toggleBar: string;
    setToggleBar(combination: string): void;
}

export const useHotkeyStore = create<HotkeyState>()((set) => ({
    toggleBar: DEFAULT_TOGGLE_BAR,
    setToggleBar(combination) {
        set({ toggleBar: combination });
    },
}));
