import { AnimatePresence, MotionConfig } from 'motion/react';
import { useUiStore } from '../core/stores/uiStore';
import { useUpdaterStore } from '../core/updater/updaterStore';
import { AccountMenu } from './account/AccountMenu';
import { LoginPanel } from './login/LoginPanel';
import { PanelHost } from './PanelHost';
import { OccupationPicker } from './picker/OccupationPicker';
import { StatusLine } from './StatusLine';
import type { UpdateBanner } from './useUpdateBanner';

interface Props {
    banner: UpdateBanner;
    direction: -1 | 0 | 1;
    onSignOut: () => Promise<void>;
}

/** Everything over and below the pill: the status line, the panels, the menus and dialogs. */
export default function Layers({ banner, direction, onSignOut }: Props) {
    const loginOpen = useUiStore((s) => s.isLoginPanelOpen);
    const accountOpen = useUiStore((s) => s.isAccountMenuOpen);
    const pickerOpen = useUiStore((s) => s.isOccupationPickerOpen);
    const currentVersion = useUpdaterStore((s) => s.currentVersion);

    return (
        <MotionConfig reducedMotion="user">
            <StatusLine banner={banner} />
            {accountOpen && !loginOpen ? (
                <AccountMenu currentVersion={currentVersion} onSignOut={onSignOut} />
            ) : (
                <div className="absolute inset-x-2 top-16 bottom-2 z-10">
                    {loginOpen ? <LoginPanel /> : <PanelHost direction={direction} />}
                </div>
            )}
            <AnimatePresence>{pickerOpen && <OccupationPicker key="picker" />}</AnimatePresence>
        </MotionConfig>
    );
}
