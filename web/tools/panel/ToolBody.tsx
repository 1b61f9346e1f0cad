import { Component, Suspense, useCallback, useEffect, useRef, type ReactNode } from 'react';
import { Loaded } from '../../core/loadable';
import { LoadingState } from '../../views/panel';
import { toolComponents } from '../registry';
import { focusToolField } from './firstField';

export const TOOL_FAILED_TEXT = '这个工具出错了，请返回列表后重新打开';

interface BoundaryState {
    failed: boolean;
}

// A tool that throws (or whose script cannot load) leaves the panel and "返回列表" working.
class ToolBoundary extends Component<{ children: ReactNode }, BoundaryState> {
    state: BoundaryState = { failed: false };

    static getDerivedStateFromError(): BoundaryState {
        return { failed: true };
    }

    componentDidCatch(error: unknown) {
        console.warn('[tools] tool failed', error);
    }

    render() {
        if (this.state.failed) {
            return (
                <p role="alert" className="m-0 text-zemlo-t4 text-zemlo-error">
                    {TOOL_FAILED_TEXT}
                </p>
            );
        }
        return this.props.children;
    }
}

// Drawn after the tool inside its Suspense boundary, so it runs once the tool itself is on screen.
function OnShown({ run }: { run(): void }) {
    useEffect(run, [run]);
    return null;
}

interface Props {
    slug: string;
    initialInput: string;
}

/** The open tool's component; a slug without one draws an empty body. */
export function ToolBody({ slug, initialInput }: Props) {
    const Tool = Object.hasOwn(toolComponents, slug) ? toolComponents[slug] : undefined;
    const body = useRef<HTMLDivElement>(null);
    const focusField = useCallback(() => {
        if (body.current) focusToolField(body.current);
    }, []);
    return (
        <div
            ref={body}
            data-tool-body={slug}
            // rings drawn inside the field: a tool's scrolling column would cut an outer one off
            className="flex min-h-0 flex-1 flex-col [&_.zemlo-field:focus-visible]:-outline-offset-2 [&_[role=button]:focus-visible]:-outline-offset-2"
        >
            {Tool && (
                <ToolBoundary key={slug}>
                    <Loaded code={Tool} fallback={<LoadingState />}>
                        <Suspense fallback={<LoadingState />}>
                            <Tool key={slug} layout="embedded" initialInput={initialInput} />
                            <OnShown run={focusField} />
                        </Suspense>
                    </Loaded>
                </ToolBoundary>
            )}
        </div>
    );
}
