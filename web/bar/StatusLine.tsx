import { RotateCw, X } from 'lucide-react';
import { AnimatePresence, motion } from 'motion/react';
import { showToast, useToastLine } from '../core/stores/toastStore';
import { restartApp } from '../core/updater/updaterStore';
import { ITEM_SPRING } from '../views/panel/motion';
import type { UpdateBanner } from './useUpdateBanner';

const popIn = { opacity: 0, y: -6, scale: 0.98 };
const shown = { opacity: 1, y: 0, scale: 1 };

function restart(): void {
    restartApp().catch(() => showToast('没重启成，请手动退出后再打开'));
}

/** Over the top of the window: the update banner while one waits, else the toast line. */
export function StatusLine({ banner }: { banner: UpdateBanner }) {
    const toast = useToastLine(banner.version !== null);

    return (
        // One grid cell holds the leaving line and the coming one, so they cross over in place
        // without the style sheet a popped-out layout would inject (the page's policy refuses it).
        <div className="pointer-events-none absolute inset-x-0 top-3 z-[60] grid grid-cols-[minmax(0,1fr)] justify-items-center px-3">
            <AnimatePresence>
                {banner.version !== null ? (
                    <motion.div
                        key="update"
                        role="status"
                        data-component="UPDATE-BANNER"
                        initial={popIn}
                        animate={shown}
                        exit={popIn}
                        transition={ITEM_SPRING}
                        className="zemlo-toast zemlo-toast-success pointer-events-auto col-start-1 row-start-1 flex items-center gap-2 py-1 pr-1 pl-3.5"
                    >
                        <span>新版本就绪</span>
                        {banner.version !== '' && (
                            <span className="text-zemlo-t5 font-medium opacity-80">{banner.version}</span>
                        )}
                        <button
                            type="button"
                            onClick={restart}
                            className="flex items-center gap-1 rounded-full border-0 bg-white px-2.5 py-1 text-zemlo-t4 font-semibold text-(--zemlo-success)"
                        >
                            <RotateCw size={12} strokeWidth={2.5} aria-hidden="true" />
                            立即重启
                        </button>
                        <button
                            type="button"
                            aria-label="关闭更新提示"
                            onClick={banner.dismiss}
                            className="flex size-6 items-center justify-center rounded-full border-0 bg-transparent p-0 text-white/90 hover:bg-white/20"
                        >
                            <X size={14} strokeWidth={2.5} aria-hidden="true" />
                            <span className="sr-only">×</span>
                        </button>
                    </motion.div>
                ) : toast ? (
                    <motion.div
                        key={`toast-${toast.text}`}
                        role="status"
                        aria-live="polite"
                        initial={popIn}
                        animate={shown}
                        exit={popIn}
                        transition={ITEM_SPRING}
                        className={`zemlo-toast col-start-1 row-start-1 max-w-full truncate ${
                            toast.kind === 'error'
                                ? 'zemlo-toast-error'
                                : toast.kind === 'success'
                                  ? 'zemlo-toast-success'
                                  : ''
                        }`}
                    >
                        {toast.text}
                    </motion.div>
                ) : null}
            </AnimatePresence>
        </div>
    );
}
