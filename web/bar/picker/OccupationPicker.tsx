import { Check, X } from 'lucide-react';
import { motion } from 'motion/react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { registerOpenModal } from '../../core/focus/modal';
import {
    languageOptions,
    occupationOptions,
    topicOptions,
} from '../../core/preferences/options';
import { useUiStore } from '../../core/stores/uiStore';
import { WindowResizeHandles } from '../../core/window/WindowResizeHandles';
import { PANEL_SPRING } from '../../views/panel/motion';
import {
    canChooseDetail,
    canChooseOccupation,
    canLeaveOccupations,
    nextStep,
    occupationsWithDetails,
    previousStep,
    toggleDetail,
    toggleOccupation,
    toggleTopic,
    type PickerDraft,
    type PickerStep,
} from './pickerDraft';
import { savePreferences } from './savePreferences';

const HEADINGS: Record<PickerStep, [string, string]> = {
    1: ['改偏好设置', '最多选 3 个。选「其他」请填写具体方向。'],
    2: ['细分方向', '最多选 5 个细分方向（可选）。'],
    3: ['关注主题', '选择你关心的主题（可多选，可不选）。'],
    4: ['语言偏好', '资讯语言偏好（单选）。'],
};

function OptionButton({
    chosen,
    disabled = false,
    onClick,
    children,
    role,
}: {
    chosen: boolean;
    disabled?: boolean;
    onClick(): void;
    children: ReactNode;
    role?: 'radio';
}) {
    return (
        <button
            type="button"
            role={role}
            aria-pressed={role ? undefined : chosen}
            aria-checked={role ? chosen : undefined}
            disabled={disabled}
            onClick={onClick}
            className={`flex items-center gap-1.5 rounded-zemlo-md border px-3 py-2 text-left text-zemlo-t2 font-medium transition-[background-color,border-color,opacity] duration-150 disabled:cursor-default disabled:opacity-40 ${
                chosen
                    ? 'border-(--zemlo-primary) bg-[color-mix(in_srgb,var(--zemlo-primary)_14%,transparent)] text-(--zemlo-primary)'
                    : 'border-(--zemlo-memo-border) bg-(--zemlo-memo-input-bg) text-(--color-zemlo-memo-ink)'
            }`}
        >
            {/* The mark keeps its place while unchosen, so choosing never widens the button. */}
            <Check
                size={13}
                strokeWidth={2.75}
                aria-hidden="true"
                className={`shrink-0 ${chosen ? '' : 'invisible'}`}
            />
            {children}
        </button>
    );
}

/** The four-step editor of the interest profile, over the whole window. */
export function OccupationPicker() {
    const stored = useUiStore(
        useShallow((s) => ({
            occupations: s.selectedOccupations,
            details: s.occupationDetails,
            topics: s.topics,
            language: s.languagePreference,
            custom: s.customOccupation,
        })),
    );
    const [draft, setDraft] = useState<PickerDraft>(stored);
    const [step, setStep] = useState<PickerStep>(1);
    const [saving, setSaving] = useState(false);
    const customField = useRef<HTMLInputElement>(null);
    const close = () => useUiStore.getState().closeOccupationPicker();

    // Opening, or a change of the stored profile while open, starts over from the stored one.
    useEffect(() => {
        setDraft(stored);
        setStep(1);
    }, [stored]);

    // The picker covers everything: the key routing stays out while it is open.
    useEffect(() => registerOpenModal(), []);

    useEffect(() => {
        const onKey = (event: KeyboardEvent) => {
            if (event.key !== 'Escape' || event.target === customField.current) return;
            close();
        };
        window.addEventListener('keydown', onKey);
        return () => window.removeEventListener('keydown', onKey);
    }, []);

    const save = async () => {
        setSaving(true);
        try {
            await savePreferences(draft);
        } finally {
            setSaving(false);
        }
    };
    const forward = () => {
        const next = nextStep(step, draft);
        setDraft(next.draft);
        setStep(next.step);
    };

    const [heading, line] = HEADINGS[step];
    const canGoOn = step !== 1 || canLeaveOccupations(draft);
    const otherChosen = draft.occupations.includes('other');

    return (
        <div className="fixed inset-0 z-50 flex items-center justify-center p-3">
            <motion.div
                aria-hidden="true"
                data-component="PICKER-BACKDROP"
                initial={{ opacity: 0 }}
                animate={{ opacity: 1 }}
                exit={{ opacity: 0 }}
                transition={{ duration: 0.2, ease: 'easeInOut' }}
                onClick={close}
                className="absolute inset-0 bg-(--color-zemlo-overlay)"
            />
            <motion.div
                role="dialog"
                aria-modal="true"
                aria-label={heading}
                initial={{ opacity: 0, y: 8 }}
                animate={{ opacity: 1, y: 0 }}
                transition={PANEL_SPRING}
                onClick={(event) => event.stopPropagation()}
                className="relative flex max-h-full w-full max-w-[440px] flex-col overflow-hidden rounded-zemlo-lg border border-(--zemlo-memo-border) bg-(--zemlo-memo-bg) text-(--color-zemlo-memo-ink) shadow-(--zemlo-memo-shadow) backdrop-blur-xl"
            >
                <header className="flex items-start gap-3 px-5 pt-4 pb-3">
                    <div className="min-w-0 flex-1">
                        <p className="m-0 text-zemlo-t5 font-semibold tracking-wide text-(--color-zemlo-memo-ink-muted) tabular-nums">
                            {step} / 4
                        </p>
                        <h2 className="m-0 mt-0.5 text-zemlo-t1 font-semibold">{heading}</h2>
                        <p className="m-0 mt-1 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{line}</p>
                    </div>
                    <button
                        type="button"
                        aria-label="关闭"
                        onClick={close}
                        className="flex size-8 shrink-0 items-center justify-center rounded-full border-0 bg-transparent text-(--color-zemlo-memo-ink-muted) hover:bg-[#0000000d]"
                    >
                        <X size={16} strokeWidth={2.25} aria-hidden="true" />
                    </button>
                </header>

                <div className="zemlo-panel-scroll min-h-0 flex-1 px-5 pb-2">
                    {step === 1 && (
                        <div className="flex flex-col gap-3">
                            <div className="grid grid-cols-3 gap-2">
                                {occupationOptions.map((option) => (
                                    <OptionButton
                                        key={option.id}
                                        chosen={draft.occupations.includes(option.id)}
                                        disabled={!canChooseOccupation(draft, option.id)}
                                        onClick={() => setDraft(toggleOccupation(draft, option.id))}
                                    >
                                        {option.label}
                                    </OptionButton>
                                ))}
                            </div>
                            {/* Its place is kept while hidden, so choosing 其他 moves no button. */}
                            <input
                                ref={customField}
                                value={draft.custom}
                                onChange={(event) =>
                                    setDraft({ ...draft, custom: event.currentTarget.value })
                                }
                                placeholder="请填写你的职业，例如：独立摄影师"
                                aria-label="你的职业"
                                disabled={!otherChosen}
                                aria-hidden={!otherChosen || undefined}
                                data-zemlo-first-field={otherChosen ? '' : undefined}
                                className={`zemlo-field w-full ${otherChosen ? '' : 'invisible'}`}
                            />
                        </div>
                    )}
                    {step === 2 && (
                        <div className="flex flex-col gap-3">
                            {occupationsWithDetails(draft).map((occupation) => (
                                <section key={occupation.id} className="flex flex-col gap-1.5">
                                    <h3 className="m-0 text-zemlo-t4 font-semibold text-(--color-zemlo-memo-ink-muted)">
                                        {occupation.label}
                                    </h3>
                                    <div className="flex flex-wrap gap-2">
                                        {occupation.details.map((detail) => (
                                            <OptionButton
                                                key={detail.id}
                                                chosen={draft.details.includes(detail.id)}
                                                disabled={!canChooseDetail(draft, detail.id)}
                                                onClick={() =>
                                                    setDraft(toggleDetail(draft, detail.id))
                                                }
                                            >
                                                {detail.label}
                                            </OptionButton>
                                        ))}
                                    </div>
                                </section>
                            ))}
                        </div>
                    )}
                    {step === 3 && (
                        <div className="flex flex-wrap gap-2">
                            {topicOptions.map((topic) => (
                                <OptionButton
                                    key={topic.id}
                                    chosen={draft.topics.includes(topic.id)}
                                    onClick={() => setDraft(toggleTopic(draft, topic.id))}
                                >
                                    {topic.label}
                                </OptionButton>
                            ))}
                        </div>
                    )}
                    {step === 4 && (
                        <div role="radiogroup" aria-label="语言偏好" className="grid grid-cols-2 gap-2">
                            {languageOptions.map((language) => (
                                <OptionButton
                                    key={language.id}
                                    role="radio"
                                    chosen={draft.language === language.id}
                                    onClick={() => setDraft({ ...draft, language: language.id })}
                                >
                                    <span className="flex flex-col">
                                        <span>{language.label}</span>
                                        <span className="text-zemlo-t5 font-normal opacity-70">
                                            {language.description}
                                        </span>
                                    </span>
                                </OptionButton>
                            ))}
                        </div>
                    )}
                </div>

                <footer className="flex items-center justify-end gap-2 px-5 pt-2 pb-4">
                    {step >= 2 && (
                        <button
                            type="button"
                            onClick={() => setStep(previousStep(step, draft))}
                            className="zemlo-btn zemlo-btn-muted h-9 px-4"
                        >
                            上一步
                        </button>
                    )}
                    {step < 4 ? (
                        <button
                            type="button"
                            disabled={!canGoOn}
                            onClick={forward}
                            className="zemlo-btn zemlo-btn-primary h-9 px-5"
                        >
                            下一步
                        </button>
                    ) : (
                        <button
                            type="button"
                            disabled={saving}
                            onClick={() => void save()}
                            className="zemlo-btn zemlo-btn-primary h-9 px-5"
                        >
                            {saving ? '保存中…' : '完成'}
                        </button>
                    )}
                </footer>
                <WindowResizeHandles />
            </motion.div>
        </div>
    );
}
