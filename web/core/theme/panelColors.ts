export type PanelColorId = 'yellow' | 'blue' | 'green' | 'pink' | 'purple' | 'gray';
export type FontSize = 'sm' | 'md' | 'lg';

export interface PanelColorPreset {
    id: PanelColorId;
    label: string;
    menuLabel: string;
    background: string;
}

/** In menu order. */
export const panelColorPresets: readonly PanelColorPreset[] = [
    { id: 'yellow', label: '奶油黄', menuLabel: '黄色', background: '#FEF49C' },
    { id: 'blue', label: '冰蓝', menuLabel: '蓝色', background: '#ADF4FF' },
    { id: 'green', label: '嫩绿', menuLabel: '绿色', background: '#B2FFA0' },
    { id: 'pink', label: '粉红', menuLabel: '粉色', background: '#FFC7C7' },
    { id: 'purple', label: '雾霾蓝', menuLabel: '紫色', background: '#B6CAFF' },
    { id: 'gray', label: '浅灰', menuLabel: '灰色', background: '#EEEEEE' },
];

export const fontSizeOptions: readonly { id: FontSize; label: string }[] = [
    { id: 'sm', label: '小' },
    { id: 'md', label: '中' },
    { id: 'lg', label: '大' },
];

export const DEFAULT_PANEL_COLOR: PanelColorId = 'gray';
export const DEFAULT_FONT_SIZE: FontSize = 'md';

const LEGACY_COLORS: Record<string, PanelColorId> = {
    mint: 'green',
    sakura: 'pink',
    lemon: 'yellow',
    sky: 'blue',
    lavender: 'purple',
    peach: 'yellow',
};

export function isPanelColorId(value: unknown): value is PanelColorId {
    return panelColorPresets.some((preset) => preset.id === value);
}

export function isFontSize(value: unknown): value is FontSize {
    return value === 'sm' || value === 'md' || value === 'lg';
}

/** A current colour id as it is; an older one translated; anything else gray. */
export function normalisePanelColor(value: unknown): PanelColorId {
    if (isPanelColorId(value)) return value;
    if (typeof value === 'string' && Object.hasOwn(LEGACY_COLORS, value)) {
        return LEGACY_COLORS[value]!;
    }
    return DEFAULT_PANEL_COLOR;
}

export function panelColorBackground(id: PanelColorId): string {
    return panelColorPresets.find((preset) => preset.id === id)!.background;
}
