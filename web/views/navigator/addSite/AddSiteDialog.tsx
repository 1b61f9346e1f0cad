import { X } from 'lucide-react';
import { AnimatePresence, motion } from 'motion/react';
import { useEffect, useRef, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { openUrlWithBrowser } from '../../../core/browser/openUrlWithBrowser';
import type { PanelColorId } from '../../../core/theme/panelColors';
import { panelColorStyle } from '../../../core/theme/usePanelColor';
import { FADE, PANEL_SPRING } from '../../panel/motion';
import { CheckNote, Field, OutcomeView } from './AddSiteParts';
import type { AddAction, AddSitePrefill } from './prefillHolder';
import { useAddSiteForm, type AddSiteForm } from './useAddSiteForm';
import { useModalDialog } from './useModalDialog';

export interface AddSiteDialogProps {
    open: boolean;
    colorId?: PanelColorId;
    prefill?: AddSitePrefill | null;
    onClose(): void;
    onLocalAdded?(): void;
    onOpenMySites?(): void;
}

const muted = 'm-0 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)';

function ActionButton({
    form,
    mode,
    primary,
}: {
    form: AddSiteForm;
    mode: AddAction;
    primary: boolean;
}) {
    const { busy } = form;
    const label =
        mode === 'local'
            ? busy === 'local'
                ? '保存中…'
                : '本地 · 只存到我的站点'
            : busy === 'cloud'
              ? '提交中…'
              : '云端 · 提交收录（需审核）';
    const ownPending = form.check?.ownPending ?? null;
    return (
        <button
            type="button"
            onClick={() => void form.add(mode)}
            disabled={busy !== null || (mode === 'cloud' && ownPending !== null)}
            className={`zemlo-btn h-10 w-full ${primary ? 'zemlo-btn-primary' : 'zemlo-btn-ghost'}`}
        >
            {label}
        </button>
    );
}

function CategorySelects({ form }: { form: AddSiteForm }) {
    const { category, lists } = form;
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
            disabled={disabled || form.busy !== null}
            onChange={(event) => form.choose(level, event.currentTarget.value)}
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
    return (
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
                <p className={muted}>分类数据还在加载：可先存到我的站点，稍后再提交收录。</p>
            )}
        </div>
    );
}

function FormView({
    form,
    initialAction,
    nameRef,
    onClose,
}: {
    form: AddSiteForm;
    initialAction: AddAction;
    nameRef: RefObject<HTMLInputElement | null>;
    onClose(): void;
}) {
    const { busy, check } = form;
    const exact = check?.exact ?? null;

    return (
        <div className="flex flex-col gap-3">
            <div className="flex items-start gap-2">
                <div className="min-w-0 flex-1">
                    <h2 className="m-0 text-zemlo-t1 font-semibold">添加站点</h2>
                    <p className={muted}>先存到我的站点，或提交到公开站点库</p>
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
                    value={form.name}
                    disabled={busy !== null}
                    onChange={(event) => form.setName(event.currentTarget.value)}
                    placeholder="例如：Figma"
                    autoComplete="off"
                    className="zemlo-field"
                />
            </Field>
            <Field label="网址">
                <input
                    type="text"
                    inputMode="url"
                    value={form.url}
                    disabled={busy !== null}
                    onChange={(event) => form.setUrl(event.currentTarget.value)}
                    onBlur={form.rewriteAddress}
                    placeholder="example.com 或 https://…"
                    autoComplete="off"
                    autoCapitalize="off"
                    autoCorrect="off"
                    spellCheck={false}
                    className="zemlo-field"
                />
            </Field>
            {form.checking && <p className={muted}>正在检查是否已收录…</p>}
            {check && (
                <CheckNote check={check} onOpen={(address) => void openUrlWithBrowser(address)} />
            )}
            {exact === null && (
                <>
                    <CategorySelects form={form} />
                    <Field label="简介">
                        <textarea
                            rows={2}
                            value={form.description}
                            disabled={busy !== null}
                            onChange={(event) => form.setDescription(event.currentTarget.value)}
                            placeholder="一句话介绍（选填，最多 100 字）"
                            className="zemlo-field resize-none"
                        />
                    </Field>
                </>
            )}
            {form.error !== null && (
                <p role="alert" className="m-0 text-zemlo-t4 text-(--zemlo-error)">
                    {form.error}
                </p>
            )}
            {exact === null && (
                <div className="flex flex-col gap-2">
                    <ActionButton form={form} mode="local" primary={initialAction === 'local'} />
                    <ActionButton form={form} mode="cloud" primary={initialAction === 'cloud'} />
                    <p className={`${muted} text-center`}>
                        本地添加免审核、跨设备同步；提交收录通过审核后所有人可见。
                    </p>
                </div>
            )}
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
    const form = useAddSiteForm({ open, prefill, onLocalAdded });
    const busy = form.busy !== null;
    const { dialogRef, keepFocusInside } = useModalDialog(open, busy, onClose);
    // After the modal hook noted where the focus was, so closing gives it back there.
    const nameRef = useRef<HTMLInputElement>(null);
    useEffect(() => {
        if (open) nameRef.current?.focus();
    }, [open, form.session]);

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
                        if (event.target === event.currentTarget && !busy) onClose();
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
                        {form.outcome ? (
                            <OutcomeView
                                outcome={form.outcome}
                                onClose={onClose}
                                onOpenMySites={onOpenMySites}
                            />
                        ) : (
                            <FormView
                                form={form}
                                initialAction={prefill?.initialAction ?? 'local'}
                                nameRef={nameRef}
                                onClose={onClose}
                            />
                        )}
                    </motion.section>
                </motion.div>
            )}
        </AnimatePresence>,
        document.body,
    );
}
