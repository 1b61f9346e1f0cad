import { ChevronRight, LogIn, LogOut, SlidersHorizontal } from 'lucide-react';
import { motion } from 'motion/react';
import { useEffect, useState, type ReactNode } from 'react';
import {
    browserChoices,
    browserLabel,
    loadInstalledBrowsers,
    readBrowserChoice,
    usableChoice,
    writeBrowserChoice,
    type BrowserChoice,
} from '../../core/browser/browserChoice';
import { getCatalogInfo } from '../../core/catalog/catalogService';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import { isDesktopShell } from '../../core/invoke';
import { disableAutostart, enableAutostart, isAutostartEnabled } from '../../core/shell/autostart';
import { useAuthStore } from '../../core/stores/authStore';
import { showToast } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import {
    fontSizeOptions,
    panelColorPresets,
    type FontSize,
    type PanelColorId,
} from '../../core/theme/panelColors';
import {
    readFontSize,
    readPanelColorPreference,
    setFontSize,
    setPanelColor,
} from '../../core/theme/preferences';
import { panelColorStyle } from '../../core/theme/usePanelColor';
import { manualCheckWithReport } from '../../core/updater/updaterStore';
import { avatarLetter } from '../floating/AccountButton';
import { PANEL_SPRING } from '../../views/panel/motion';

function Row({ label, children }: { label: string; children: ReactNode }) {
    return (
        <div className="flex min-h-10 items-center justify-between gap-3 px-4 py-1.5">
            <span className="shrink-0 text-zemlo-t2 font-medium">{label}</span>
            {children}
        </div>
    );
}

function ActionRow({
    label,
    detail,
    icon,
    disabled = false,
    onClick,
}: {
    label: string;
    detail?: string;
    icon?: ReactNode;
    disabled?: boolean;
    onClick(): void;
}) {
    return (
        <button
            type="button"
            disabled={disabled}
            onClick={onClick}
            className="flex min-h-10 w-full items-center gap-2 border-0 bg-transparent px-4 py-1.5 text-left text-(--color-zemlo-memo-ink) hover:bg-[#0000000a] disabled:cursor-default disabled:opacity-60"
        >
            {icon}
            <span className="flex-1 text-zemlo-t2 font-medium">{label}</span>
            {detail !== undefined && (
                <span className="max-w-[130px] truncate text-zemlo-t4 text-(--color-zemlo-memo-ink-muted) tabular-nums">
                    {detail}
                </span>
            )}
            <ChevronRight size={14} strokeWidth={2.25} aria-hidden="true" className="opacity-40" />
        </button>
    );
}

const Divider = () => <div className="mx-4 my-1 h-px bg-(--color-zemlo-memo-hairline)" />;

function catalogLabel(catalogVersion: string | null): string {
    const info = getCatalogInfo();
    return info.updatedAt || catalogVersion || info.version || '未加载';
}

interface Props {
    currentVersion: string;
    onSignOut(): void | Promise<void>;
}

/** The account menu under the bar: who is signed in and the personal settings. */
export function AccountMenu({ currentVersion, onSignOut }: Props) {
    const user = useAuthStore((s) => s.user);
    const uid = user?.uid ?? null;
    const catalogVersion = useCatalogStore((s) => s.catalogVersion);
    const inShell = isDesktopShell();

    const [color, setColor] = useState<PanelColorId>(() => readPanelColorPreference(uid));
    const [font, setFont] = useState<FontSize>(() => readFontSize(uid));
    const [choice, setChoice] = useState<BrowserChoice>(() => readBrowserChoice(uid));
    const [installed, setInstalled] = useState<string[]>([]);
    const [autostart, setAutostart] = useState(false);
    const [switching, setSwitching] = useState(false);
    const [checkingUpdate, setCheckingUpdate] = useState(false);
    const [checkingCatalog, setCheckingCatalog] = useState(false);
    const [catalog, setCatalog] = useState<string | null>(null);

    useEffect(() => {
        let live = true;
        setColor(readPanelColorPreference(uid));
        setFont(readFontSize(uid));
        const stored = readBrowserChoice(uid);
        setChoice(stored);
        void loadInstalledBrowsers().then((list) => {
            if (!live) return;
            const ids = list.map((browser) => browser.id);
            setInstalled(ids);
            const usable = usableChoice(stored, ids);
            if (usable !== stored) {
                writeBrowserChoice(uid, usable);
                setChoice(usable);
            }
        });
        return () => {
            live = false;
        };
    }, [uid]);

    useEffect(() => {
        if (!inShell) return;
        let live = true;
        void isAutostartEnabled()
            .catch(() => false)
            .then((on) => live && setAutostart(on));
        return () => {
            live = false;
        };
    }, [inShell]);

    const choices = browserChoices(installed);

    const pickColor = (id: PanelColorId) => {
        setPanelColor(id, uid);
        setColor(id);
    };
    const pickFont = (size: FontSize) => {
        setFontSize(size, uid);
        setFont(size);
    };
    const pickBrowser = (id: BrowserChoice) => {
        if (id !== 'system' && !installed.includes(id)) return;
        writeBrowserChoice(uid, id);
        setChoice(id);
    };
    const switchAutostart = async () => {
        setSwitching(true);
        try {
            if (autostart) await disableAutostart();
            else await enableAutostart();
            setAutostart(!autostart);
        } catch {
            showToast('开机自启设置失败');
        } finally {
            setSwitching(false);
        }
    };
    const checkUpdate = async () => {
        if (checkingUpdate) return;
        setCheckingUpdate(true);
        try {
            await manualCheckWithReport(showToast);
        } finally {
            setCheckingUpdate(false);
        }
    };
    const checkCatalog = async () => {
        setCheckingCatalog(true);
        try {
            const result = await useCatalogStore.getState().checkCatalogUpdate();
            const label = result.updatedAt || result.version;
            setCatalog(label);
            showToast(`目录已更新到 ${label}`);
        } catch {
            showToast('目录更新失败，请稍后再试');
        } finally {
            setCheckingCatalog(false);
        }
    };

    const ui = useUiStore.getState;
    return (
        <>
            <button
                type="button"
                aria-label="关闭账户菜单"
                onClick={() => ui().closeAccountMenu()}
                className="absolute inset-0 z-10 cursor-default border-0 bg-transparent p-0"
            />
            <motion.div
                role="dialog"
                aria-label="账户"
                data-component="ACCOUNT-MENU"
                initial={{ opacity: 0, y: -8, scale: 0.98 }}
                animate={{ opacity: 1, y: 0, scale: 1 }}
                transition={PANEL_SPRING}
                style={panelColorStyle(color)}
                className="zemlo-panel-scroll absolute top-[58px] right-2 z-30 max-h-[560px] w-[300px] origin-top-right rounded-zemlo-lg border py-2"
            >
                {user ? (
                    <div className="flex items-center gap-3 px-4 pt-1.5 pb-2.5">
                        <span className="flex size-9 shrink-0 items-center justify-center rounded-full bg-(--zemlo-primary) text-zemlo-t1 font-semibold text-(--zemlo-on-primary)">
                            {avatarLetter(user.email)}
                        </span>
                        <span title={user.email} className="min-w-0 flex-1 truncate text-zemlo-t2 font-semibold">
                            {user.email}
                        </span>
                    </div>
                ) : (
                    <div className="px-4 pt-1.5 pb-2.5">
                        <button
                            type="button"
                            onClick={() => ui().openPanel('login')}
                            className="zemlo-btn zemlo-btn-primary h-9 w-full text-zemlo-t2"
                        >
                            <LogIn size={14} strokeWidth={2.25} aria-hidden="true" />
                            点击登录
                        </button>
                    </div>
                )}
                <Divider />
                <Row label="颜色">
                    <div className="flex gap-1.5">
                        {panelColorPresets.map((preset) => (
                            <button
                                key={preset.id}
                                type="button"
                                aria-label={preset.menuLabel}
                                aria-pressed={color === preset.id}
                                onClick={() => pickColor(preset.id)}
                                style={{ background: preset.background }}
                                className={`size-[22px] rounded-full border border-[#00000026] p-0 transition-shadow ${
                                    color === preset.id
                                        ? 'shadow-[0_0_0_2px_var(--zemlo-surface),0_0_0_3.5px_var(--color-zemlo-memo-ink)]'
                                        : ''
                                }`}
                            />
                        ))}
                    </div>
                </Row>
                <Row label="文字大小">
                    <div role="group" aria-label="文字大小" className="flex rounded-full bg-(--zemlo-memo-input-bg) p-0.5">
                        {fontSizeOptions.map((option) => (
                            <button
                                key={option.id}
                                type="button"
                                aria-pressed={font === option.id}
                                onClick={() => pickFont(option.id)}
                                className={`h-7 w-10 rounded-full border-0 text-zemlo-t4 font-semibold ${
                                    font === option.id
                                        ? 'bg-(--zemlo-primary) text-(--zemlo-on-primary) shadow-(--shadow-zemlo-primary)'
                                        : 'bg-transparent text-(--color-zemlo-memo-ink)'
                                }`}
                            >
                                {option.label}
                            </button>
                        ))}
                    </div>
                </Row>
                {choices && (
                    <div className="px-4 py-1.5">
                        <span className="text-zemlo-t2 font-medium">打开外链用</span>
                        <div role="radiogroup" aria-label="打开外链用" className="mt-2 flex flex-wrap gap-1.5">
                            {choices.map((id) => {
                                const enabled = id === 'system' || installed.includes(id);
                                const current = choice === id;
                                return (
                                    <button
                                        key={id}
                                        type="button"
                                        role="radio"
                                        aria-checked={current}
                                        disabled={!enabled}
                                        onClick={() => pickBrowser(id)}
                                        className={`zemlo-chip zemlo-chip-sm disabled:cursor-default disabled:opacity-50 ${
                                            current ? 'zemlo-chip-active' : ''
                                        }`}
                                    >
                                        {current && <span aria-hidden="true">✓</span>}
                                        {browserLabel(id, installed)}
                                    </button>
                                );
                            })}
                        </div>
                    </div>
                )}
                <Divider />
                {inShell && (
                    <Row label="开机自启">
                        <button
                            type="button"
                            role="switch"
                            aria-checked={autostart}
                            aria-label="开机自启"
                            disabled={switching}
                            onClick={() => void switchAutostart()}
                            className="flex items-center gap-2 border-0 bg-transparent p-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)"
                        >
                            <span className="w-3 text-right">{switching ? '…' : autostart ? '开' : '关'}</span>
                            <span className="zemlo-toggle" aria-hidden="true" aria-checked={autostart} />
                        </button>
                    </Row>
                )}
                {inShell && (
                    <ActionRow
                        label={checkingUpdate ? '正在检查…' : '检查更新'}
                        detail={currentVersion || '…'}
                        disabled={checkingUpdate}
                        onClick={() => void checkUpdate()}
                    />
                )}
                <ActionRow
                    label={checkingCatalog ? '正在检查目录…' : '检查目录更新'}
                    detail={catalog ?? catalogLabel(catalogVersion)}
                    disabled={checkingCatalog}
                    onClick={() => void checkCatalog()}
                />
                {user && (
                    <>
                        <ActionRow
                            label="偏好设置"
                            icon={
                                <SlidersHorizontal size={15} strokeWidth={2.1} aria-hidden="true" />
                            }
                            onClick={() => ui().openOccupationPicker('edit')}
                        />
                        <Divider />
                        <button
                            type="button"
                            onClick={() => void onSignOut()}
                            className="flex min-h-10 w-full items-center gap-2 border-0 bg-transparent px-4 py-1.5 text-left text-zemlo-t2 font-medium text-(--zemlo-error) hover:bg-[#ff3b300f]"
                        >
                            <LogOut size={15} strokeWidth={2.1} aria-hidden="true" />
                            退出登录
                        </button>
                    </>
                )}
            </motion.div>
        </>
    );
}
