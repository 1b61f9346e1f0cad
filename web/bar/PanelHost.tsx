import { AnimatePresence } from 'motion/react';
import { Suspense, useCallback, useRef } from 'react';
import { Loaded, Rehearsed } from '../core/loadable';
import { useUiStore, type PanelId } from '../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../core/theme/usePanelColor';
import { PanelTransition } from './PanelTransition';
import { CoachPanel, plainPanels } from './panels/registry';

function PanelContent({ panel }: { panel: Exclude<PanelId, 'none'> }) {
    const draft = useUiStore((s) => s.chatDraft);
    const takeDraft = useCallback(() => useUiStore.getState().setChatDraft(''), []);
    if (panel === 'chat') {
        return (
            <Loaded code={CoachPanel} fallback={<PanelLoading />}>
                <CoachPanel initialDraft={draft} onInitialDraftConsumed={takeDraft} />
            </Loaded>
        );
    }
    const Panel = plainPanels[panel];
    return (
        <Loaded code={Panel} fallback={<PanelLoading />}>
            <Panel />
        </Loaded>
    );
}

// Shown for the moment a panel's script is still on its way. It is drawn outside a suspense
// boundary: React holds a suspended boundary's content back for a while after its fallback showed.
function PanelLoading() {
    const color = usePanelColor();
    return (
        <div
            aria-busy="true"
            style={panelColorStyle(color)}
            className="flex h-full w-full items-center justify-center rounded-zemlo-lg border"
        >
            <span className="zemlo-busy-dots text-(--color-zemlo-memo-ink-muted)" aria-hidden="true">
                <span />
                <span />
                <span />
            </span>
        </div>
    );
}

// Every opening mounts the panel afresh, also when the same panel is reopened at once or
// opened for real while it was being rehearsed.
function useOpeningKey(panel: PanelId, unseen: boolean): string {
    const last = useRef({ panel: 'none' as PanelId, unseen: false, seq: 0 });
    if (last.current.panel !== panel || last.current.unseen !== unseen) {
        last.current = { panel, unseen, seq: last.current.seq + 1 };
    }
    return `${panel}-${last.current.seq}`;
}

interface Props {
    direction: -1 | 0 | 1;
}

/** The one open panel; the old one leaves before the new one enters. */
export function PanelHost({ direction }: Props) {
    const panel = useUiStore((s) => s.activePanel);
    const unseen = useUiStore((s) => s.panelRehearsal);
    const instant = useUiStore((s) => s.panelSwapInstant);
    const key = useOpeningKey(panel, unseen);
    const context = { direction, instant };
    const content = panel !== 'none' && (
        <Suspense fallback={<PanelLoading />}>
            <PanelContent panel={panel} />
        </Suspense>
    );

    return (
        <AnimatePresence mode="wait" custom={context}>
            {content && (
                <PanelTransition key={key} {...context} unseen={unseen}>
                    {unseen ? <Rehearsed>{content}</Rehearsed> : content}
                </PanelTransition>
            )}
        </AnimatePresence>
    );
}
