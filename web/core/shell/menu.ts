import { invokeCommand } from '../invoke';

export type MenuKind = 'Menu' | 'Submenu' | 'MenuItem' | 'Predefined' | 'Check' | 'Icon';

/** An item the shell's menu service made; `rid` names it in later calls. */
export interface MenuHandle {
    rid: number;
    id: string;
    kind: MenuKind;
}

export interface MenuItemOptions {
    id?: string;
    text?: string;
    checked?: boolean;
    enabled?: boolean;
    /** Predefined items: the standard item's name, or {About: {name}}. */
    item?: string | Record<string, unknown>;
    /** Icon items: RGBA pixels. */
    icon?: { rgba: number[]; width: number; height: number };
}

export async function newMenuItem(
    kind: MenuKind,
    options: MenuItemOptions = {},
): Promise<MenuHandle> {
    const answer = await invokeCommand<unknown>('plugin:menu|new', { kind, options });
    if (!Array.isArray(answer) || typeof answer[0] !== 'number') {
        throw new Error('menu item not created');
    }
    return { rid: answer[0], id: typeof answer[1] === 'string' ? answer[1] : '', kind };
}

export async function appendMenuItems(parent: MenuHandle, items: MenuHandle[]): Promise<void> {
    await invokeCommand('plugin:menu|append', {
        rid: parent.rid,
        kind: parent.kind,
        items: items.map((item) => [item.rid, item.kind]),
    });
}

export async function setAsAppMenu(menu: MenuHandle): Promise<void> {
    await invokeCommand('plugin:menu|set_as_app_menu', { rid: menu.rid });
}

export async function setMenuItemText(item: MenuHandle, text: string): Promise<void> {
    await invokeCommand('plugin:menu|set_text', { rid: item.rid, kind: item.kind, text });
}

export async function setMenuItemChecked(item: MenuHandle, checked: boolean): Promise<void> {
    await invokeCommand('plugin:menu|set_checked', { rid: item.rid, kind: item.kind, checked });
}

export async function setMenuItemEnabled(item: MenuHandle, enabled: boolean): Promise<void> {
    await invokeCommand('plugin:menu|set_enabled', { rid: item.rid, kind: item.kind, enabled });
}
