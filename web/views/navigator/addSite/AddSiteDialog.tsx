import { Check, X } from 'lucide-react';
import { AnimatePresence, motion } from 'motion/react';
import {
    useEffect,
    useLayoutEffect,
    useRef,
    useState,
    type KeyboardEvent as ReactKeyboardEvent,
    type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { openUrlWithBrowser } from '../../../core/browser/openUrlWithBrowser';
import {
    invokeUserWebsiteApiLocalAdd,
    invokeUserWebsiteApiSubmit,
} from '../../../core/commands/userWebsiteApi';
import type { CheckWebsiteResult } from '../../../core/commands/websiteTypes';
import { describeNativeError } from '../../../core/describeNativeError';
import { registerOpenModal } from '../../../core/focus/modal';
import type { PanelColorId } from '../../../core/theme/panelColors';
import { panelColorStyle } from '../../../core/theme/usePanelColor';
import { FADE, PANEL_SPRING } from '../../panel/motion';
import { firstCodePoints } from './codePoints';
import type { AddAction, AddSitePrefill } from './prefillHolder';
import { NAME_LIMIT, normalizeSiteUrl } from './siteAddress';
import { DESCRIPTION_LIMIT, siteItemOf, validateSiteForm } from './siteForm';
import { useAddressCheck } from './useAddressCheck';
import {
    NO_CATEGORY,
    chooseCategory,
    useCategoryLists,
    type CategoryChoice,
} from './useCategoryChoice';

export interface AddSiteDialogProps {
    open: boolean;
    colorId?: PanelColorId;
    prefill?: AddSitePrefill | null;
    onClose(): void;
    onLocalAdded?(): void;
    onOpenMySites?(): void;
}

interface Outcome {
    kind: AddAction;
    name: string;
    duplicate: boolean;
}

const FOCUSABLE = [
    'button:not(:disabled)',
    'input:not(:disabled)',
    'select:not(:disabled)',
    'textarea:not(:disabled)',
    '[href]',
].join(', ');

function Field({ label, children }: { label: string; children: ReactNode }) {
    return (
        <label className="flex flex-col gap-1">
            <span className="text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">
                {label}
            </span>
            {children}
        </label>
    );
}

function CheckNote({ check, onOpen }: { check: CheckWebsiteResult; onOpen(url: string): void }) {
    if (check.exact) {
        const { exact } = check;
        return (
            <div className="zemlo-empty flex items-center gap-3">
                <div className="min-w-0 flex-1">
                    <p className="m-0 text-zemlo-t4 font-semibold">站内已收录：{exact.name}</p>
                    <p className="m-0 truncate text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                        {exact.description || exact.url}
                    </p>
                </div>
                <button
                    type="button"
                    className="zemlo-btn zemlo-btn-primary shrink-0"
                    onClick={() => onOpen(exact.url)}
                >
                    打开
                </button>
            </div>
        );
    }
    if (check.ownPending) {
        return (
            <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                你已提交「{check.ownPending.name}」，正在审核中，可先存到我的站点。
            </p>
        );
    }
    if (check.similar.length > 0) {
        return (
            <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                站内相似：
                {check.similar
                    .slice(0, 3)
                    .map((item) => item.name)
                    .join('、')}
            </p>
        );
    }
    return null;
}

function OutcomeView({
    outcome,
    onClose,
    onOpenMySites,
}: {
    outcome: Outcome;
    onClose(): void;
    onOpenMySites?(): void;
}) {
    const local = outcome.kind === 'local';
    const heading = local
        ? outcome.duplicate
            ? '已在「我的站点」中'
            : '已加入我的站点'
        : '已提交，等待审核';
    const line = local
        ? `「${outcome.name}」已保存，登录后跨设备同步`
        : `「${outcome.name}」审核通过后会出现在公开站点库`;
    return (
        <div className="flex flex-col items-center gap-2 py-4 text-center">
            <span className="flex size-12 items-center justify-center rounded-full bg-(--zemlo-primary) text-(--zemlo-on-primary)">
                <Check size={24} strokeWidth={2.5} aria-hidden="true" />
            </span>
            <h2 className="m-0 text-zemlo-t1 font-semibold">{heading}</h2>
            <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{line}</p>
            <div className="mt-2 flex gap-2">
                {local && (
                    <button
                        type="button"
                        className="zemlo-btn zemlo-btn-primary"
                        onClick={() => {
                            onOpenMySites?.();
                            onClose();
                        }}
                    >
                        查看我的站点
                    </button>
                )}
                <button type="button" className="zemlo-btn zemlo-btn-muted" onClick={onClose}>
                    关闭
                </button>
            </div>
        </div>
    );
}

/** Adds a site to the user's own list or submits it to the public catalogue. */
export function AddSiteDialog({
    open,
    colorId = 'yellow',
    prefill = null,
    onClose,
    onLocalAdded,
    onOpenMySites,
}: AddSiteDialogProps) {
    const [name, setName] = useState('');
    const [url, setUrl] = useState('');
    const [description, setDescription] = useState('');
    const [category, setCategory] = useState<CategoryChoice>(NO_CATEGORY);
    const [busy, setBusy] = useState<AddAction | null>(null);
    const [error, setError] = useState<string | null>(null);
    const [outcome, setOutcome] = useState<Outcome | null>(null);
    const [session, setSession] = useState(0);
    const dialogRef = useRef<HTMLElement>(null);
    const nameRef = useRef<HTMLInputElement>(null);

    // Every opening starts from the prefill.
    useLayoutEffect(() => {
        if (!open) return;
        setName(prefill?.name ?? '');
        setUrl(prefill?.url ?? '');
        setDescription('');
        setCategory(NO_CATEGORY);
        setBusy(null);
        setError(null);
        setOutcome(null);
        setSession((n) => n + 1);
    }, [open, prefill]);

    const { result: check, checking } = useAddressCheck(open, url, session);
    const lists = useCategoryLists(category);

    const busyRef = useRef(busy);
    const closeRef = useRef(onClose);
    useLayoutEffect(() => {
        busyRef.current = busy;
        closeRef.current = onClose;
    });

    // Modal while open: the page's key routing stands aside, Escape is ours, and the focus
    // goes back where it was when the dialog closes.
    useEffect(() => {
        if (!open) return;
        const release = registerOpenModal();
        const before =
            document.activeElement instanceof HTMLElement ? document.activeElement : null;
        const onKeyDown = (event: KeyboardEvent) => {
            if (event.key !== 'Escape' || event.isComposing) return;
            event.preventDefault();
            if (busyRef.current === null) closeRef.current();
        };
        window.addEventListener('keydown', onKeyDown);
        return () => {
            window.removeEventListener('keydown', onKeyDown);
            release();
            if (before?.isConnected) before.focus();
        };
    }, [open]);

    useEffect(() => {
        if (open) nameRef.current?.focus();
    }, [open, session]);

    // Tab and Shift+Tab stay inside the dialog.
    const keepFocusInside = (event: ReactKeyboardEvent<HTMLElement>) => {
        if (event.key !== 'Tab' || !dialogRef.current) return;
        // Filtered by hand so the list keeps document order in every engine.
        const items = [...dialogRef.current.querySelectorAll<HTMLElement>('*')].filter((el) =>
            el.matches(FOCUSABLE),
        );
        const first = items[0];
        const last = items[items.length - 1];
        if (!first || !last) return;
        if (event.shiftKey && document.activeElement === first) {
            event.preventDefault();
            last.focus();
        } else if (!event.shiftKey && document.activeElement === last) {
            event.preventDefault();
            first.focus();
        }
    };

    const form = { name, url, description, category: category.l3 };
    const exact = check?.exact ?? null;
    const ownPending = check?.ownPending ?? null;
    const initialAction: AddAction = prefill?.initialAction ?? 'local';

    const add = async (mode: AddAction) => {
        if (busy !== null) return;
        const problem = validateSiteForm(mode, form);
        if (problem !== null) {
            setError(problem);
            return;
        }
        setBusy(mode);
        setError(null);
        try {
            const item = siteItemOf(form);
            if (mode === 'local') {
                const answer = await invokeUserWebsiteApiLocalAdd(item);
                onLocalAdded?.();
                setOutcome({
                    kind: 'local',
                    name: answer?.item?.name || item.name,
                    duplicate: answer?.duplicate === true,
                });
            } else {
                await invokeUserWebsiteApiSubmit(item);
                setOutcome({ kind: 'cloud', name: item.name, duplicate: false });
            }
        } catch (failure) {
            setError(describeNativeError(failure));
        } finally {
            setBusy(null);
        }
    };

    const rewriteAddress = () => {
        const normalised = normalizeSiteUrl(url);
        if (normalised !== null && normalised !== url) setUrl(normalised);
    };

    const actionButton = (mode: AddAction) => {
        const label =
            mode === 'local'
                ? busy === 'local'
                    ? '保存中…'
                    : '本地 · 只存到我的站点'
                : busy === 'cloud'
                  ? '提交中…'
                  : '云端 · 提交收录（需审核）';
        return (
            <button
                type="button"
                onClick={() => void add(mode)}
                disabled={busy !== null || (mode === 'cloud' && ownPending !== null)}
                className={`zemlo-btn h-10 w-full ${mode === initialAction ? 'zemlo-btn-primary' : 'zemlo-btn-ghost'}`}
            >
                {label}
            </button>
        );
    };

    const select = (
        level: 1 | 2 | 3,
        label: string,
        empty: string,
        value: string,
        options: { id: string; name: string }[],
        disabled: boolean,
    ) => (
        <select
            aria-label={label}
            value={value}
            disabled={disabled || busy !== null}
            onChange={(event) => {
                const id = event.currentTarget.value;
                setCategory((choice) => chooseCategory(choice, level, id));
            }}
            className="zemlo-field min-w-0 flex-1 py-1.5"
        >
            <option value="">{empty}</option>
            {options.map((node) => (
                <option key={node.id} value={node.id}>
                    {node.name}
                </option>
            ))}
        </select>
    );

    const formView = (
        <div className="flex flex-col gap-3">
            <div className="flex items-start gap-2">
                <div className="min-w-0 flex-1">
                    <h2 className="m-0 text-zemlo-t1 font-semibold">添加站点</h2>
                    <p className="m-0 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                        先存到我的站点，或提交到公开站点库
                    </p>
                </div>
                <button
                    type="button"
                    aria-label="关闭"
                    disabled={busy !== null}
                    onClick={onClose}
                    className="flex size-8 shrink-0 items-center justify-center rounded-full border-0 bg-transparent p-0 text-(--color-zemlo-memo-ink-muted) hover:bg-[#0000000d] disabled:opacity-50"
                >
                    <X size={16} strokeWidth={2.25} aria-hidden="true" />
                </button>
            </div>
            <Field label="名称">
                <input
                    ref={nameRef}
                    type="text"
                    value={name}
                    disabled={busy !== null}
                    onChange={(event) =>
                        setName(firstCodePoints(event.currentTarget.value, NAME_LIMIT))
                    }
                    placeholder="例如：Figma"
                    autoComplete="off"
                    className="zemlo-field"
                />
            </Field>
            <Field label="网址">
                <input
                    type="text"
                    inputMode="url"
                    value={url}
                    disabled={busy !== null}
                    onChange={(event) => setUrl(event.currentTarget.value)}
                    onBlur={rewriteAddress}
                    placeholder="example.com 或 https://…"
                    autoComplete="off"
                    autoCapitalize="off"
                    autoCorrect="off"
                    spellCheck={false}
                    className="zemlo-field"
                />
            </Field>
            {checking && (
                <p className="m-0 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                    正在检查是否已收录…
                </p>
            )}
            {check && (
                <CheckNote check={check} onOpen={(address) => void openUrlWithBrowser(address)} />
            )}
            {exact === null && (
                <>
                    <div className="flex flex-col gap-1">
                        <span className="text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">
                            分类
                        </span>
                        <div className="flex gap-2">
                            {select(1, '一级分类', '一级', category.l1, lists.level1, false)}
                            {select(2, '二级分类', '二级', category.l2, lists.level2, !category.l1)}
                            {select(3, '三级分类', '三级', category.l3, lists.level3, !category.l2)}
                        </div>
                        {!lists.hasAnyLevel3 && (
                            <p className="m-0 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                                分类数据还在加载：可先存到我的站点，稍后再提交收录。
                            </p>
                        )}
                    </div>
                    <Field label="简介">
                        <textarea
                            rows={2}
                            value={description}
                            disabled={busy !== null}
                            onChange={(event) =>
                                setDescription(
                                    firstCodePoints(event.currentTarget.value, DESCRIPTION_LIMIT),
                                )
                            }
                            placeholder="一句话介绍（选填，最多 100 字）"
                            className="zemlo-field resize-none"
                        />
                    </Field>
                </>
            )}
            {error !== null && (
                <p role="alert" className="m-0 text-zemlo-t4 text-(--zemlo-error)">
                    {error}
                </p>
            )}
            {exact === null && (
                <div className="flex flex-col gap-2">
                    {actionButton('local')}
                    {actionButton('cloud')}
                    <p className="m-0 text-center text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                        本地添加免审核、跨设备同步；提交收录通过审核后所有人可见。
                    </p>
                </div>
            )}
        </div>
    );

    // Over the whole window, outside the panel's moving and clipping boxes.
    return createPortal(
        <AnimatePresence>
            {open && (
                <motion.div
                    key="add-site"
                    initial={{ opacity: 0 }}
                    animate={{ opacity: 1 }}
                    exit={{ opacity: 0 }}
                    transition={FADE}
                    data-component="ADD-SITE-BACKDROP"
                    onClick={(event) => {
                        if (event.target === event.currentTarget && busy === null) onClose();
                    }}
                    className="fixed inset-0 z-50 flex items-start justify-center overflow-hidden bg-[rgb(0_0_0/22%)] p-4"
                >
                    <motion.section
                        ref={dialogRef}
                        role="dialog"
                        aria-modal="true"
                        aria-label="添加站点"
                        initial={{ opacity: 0, y: -10, scale: 0.98 }}
                        animate={{ opacity: 1, y: 0, scale: 1 }}
                        exit={{ opacity: 0, y: -8, scale: 0.985 }}
                        transition={PANEL_SPRING}
                        onKeyDown={keepFocusInside}
                        style={panelColorStyle(colorId)}
                        className="max-h-full w-full max-w-[420px] overflow-y-auto rounded-zemlo-lg border p-4"
                    >
                        {outcome ? (
                            <OutcomeView
                                outcome={outcome}
                                onClose={onClose}
                                onOpenMySites={onOpenMySites}
                            />
                        ) : (
                            formView
                        )}
                    </motion.section>
                </motion.div>
            )}
        </AnimatePresence>,
        document.body,
    );
}
