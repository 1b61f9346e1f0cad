export interface Opening {
    insight: string;
    question: string;
}

export function EmptyOpening({
    loading,
    opening,
    signedIn,
    onAsk,
}: {
    loading: boolean;
    opening: Opening | null;
    signedIn: boolean;
    onAsk(question: string): void;
}) {
    let body;
    if (loading) {
        body = <p className="m-0">教练在看你的正事…</p>;
    } else if (opening) {
        body = (
            <>
                {opening.insight !== '' && <p className="m-0">{opening.insight}</p>}
                {opening.question !== '' && <p className="m-0 mt-1 font-semibold">{opening.question}</p>}
                <button
                    type="button"
                    className="zemlo-btn zemlo-btn-primary mt-2"
                    onClick={() => opening.question !== '' && onAsk(opening.question)}
                >
                    就这个问题聊
                </button>
            </>
        );
    } else {
        body = (
            <>
                <p className="m-0">教练在这。说说你卡的决策，或「这周是不是瞎忙」——会按你的目标直接挑战。</p>
                <p className="m-0 mt-1 text-(--color-zemlo-memo-ink-muted)">
                    {signedIn ? '有目标或待办时，我会直接给你可点的下一步。' : '登录后能按你的目标开场；现在也能先聊。'}
                </p>
            </>
        );
    }
    return (
        <section aria-label="教练" className="mx-auto mt-6 w-full max-w-[340px] rounded-zemlo-md border border-(--color-zemlo-memo-hairline) p-3 text-center text-zemlo-b1 leading-6">
            <h3 className="m-0 mb-1 text-zemlo-t4 font-semibold">教练</h3>
            {body}
        </section>
    );
}
