import { isRecord, readJson, readText, storageOwner, writeJson, writeText } from '../storage';
import {
    DEFAULT_FONT_SIZE,
    DEFAULT_PANEL_COLOR,
    isFontSize,
    normalisePanelColor,
    type FontSize,
    type PanelColorId,
} from './panelColors';

export const PANEL_COLOR_EVENT = 'zemlo-panel-color';
export const FONT_SIZE_EVENT = 'zemlo-font-size';

export interface MemoPreference {
    colorId: PanelColorId;
    fontSize: FontSize;
}

export interface PanelColorEventDetail {
    colorId: PanelColorId;
    target: 'global';
}

export interface FontSizeEventDetail {
    fontSize: FontSize;
}

const colorKey = (uid: string | null | undefined) => `zemlo.ui.color.${storageOwner(uid)}`;
const fontKey = (uid: string | null | undefined) => `zemlo.ui.fontSize.${storageOwner(uid)}`;
const prefKey = (uid: string | null | undefined) => `zemlo.memo.pref.${storageOwner(uid)}`;

/** The combined setting; an older or unknown colour is normalised and written back. */
export function readMemoPreference(uid: string | null | undefined): MemoPreference {
    const stored = readJson(prefKey(uid));
    if (!isRecord(stored)) return { colorId: DEFAULT_PANEL_COLOR, fontSize: DEFAULT_FONT_SIZE };
    const preference: MemoPreference = {
        colorId: normalisePanelColor(stored.colorId),
        fontSize: isFontSize(stored.fontSize) ? stored.fontSize : DEFAULT_FONT_SIZE,
    };
    if (preference.colorId !== stored.colorId) writeJson(prefKey(uid), preference);
    return preference;
}

export function readPanelColorPreference(uid: string | null | undefined): PanelColorId {
    try {
        const stored = readText(colorKey(uid));
        if (stored !== null) return normalisePanelColor(stored);
        return readMemoPreference(uid).colorId;
    } catch {
        return DEFAULT_PANEL_COLOR;
    }
}

export function setPanelColor(colorId: PanelColorId, uid: string | null | undefined): void {
    const color = normalisePanelColor(colorId);
    writeText(colorKey(uid), color);
    writeJson(prefKey(uid), { ...readMemoPreference(uid), colorId: color });
    window.dispatchEvent(
        new CustomEvent<PanelColorEventDetail>(PANEL_COLOR_EVENT, {
            detail: { colorId: color, target: 'global' },
        }),
    );
}

export function readFontSize(uid: string | null | undefined): FontSize {
    const stored = readText(fontKey(uid));
    return isFontSize(stored) ? stored : readMemoPreference(uid).fontSize;
}

export function applyFontSize(size: FontSize): void {
    document.documentElement.setAttribute('data-zemlo-font', size);
}

export function setFontSize(size: FontSize, uid: string | null | undefined): void {
    const fontSize = isFontSize(size) ? size : DEFAULT_FONT_SIZE;
    writeText(fontKey(uid), fontSize);
    applyFontSize(fontSize);
    writeJson(prefKey(uid), { ...readMemoPreference(uid), fontSize });
    window.dispatchEvent(
        new CustomEvent<FontSizeEventDetail>(FONT_SIZE_EVENT, { detail: { fontSize } }),
    );
}
