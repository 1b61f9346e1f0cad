import { useEffect, useRef, useState } from 'react';
import { invokeExplainNews } from '../../core/commands/explainNews';
import { invokeSpeakCached } from '../../core/commands/speakCached';
import { invokeSpeakUrl } from '../../core/commands/speakUrl';
import { invokeStopSpeaking } from '../../core/commands/stopSpeaking';
import { readAloudText } from './articleText';
import { briefingFrom } from './compose';
import type { NewsBriefing, NewspaperArticle } from './edition';

export const EXPLAIN_FAILED = '稍后再看';
export const SPEECH_FAILED = '语音暂时不可用';

const PARTS: [keyof Pick<NewsBriefing, 'what' | 'why' | 'soWhatNext'>, string][] = [
    ['what', '发生了什么'],
    ['why', '前因背景'],
    ['soWhatNext', '可能怎样'],
];

export function ExplanationCard({ article }: { article: NewspaperArticle }) {
    const [open, setOpen] = useState(false);
    const [briefing, setBriefing] = useState<NewsBriefing | null>(article.explanation);
    const [loading, setLoading] = useState(false);
    const [error, setError] = useState<string | null>(null);
    const [speaking, setSpeaking] = useState(false);
    // Raised by every start and every stop: a run that is no longer the latest stays quiet.
    const speechRun = useRef({ value: 0 });
    const mounted = useRef(true);

    useEffect(() => {
        const runs = speechRun.current;
        mounted.current = true;
        return () => {
            mounted.current = false;
            runs.value++;
        };
    }, []);

    const toggle = async () => {
        const opening = !open;
        setOpen(opening);
        const id = (article.newsItemId ?? '').trim();
        if (!opening || briefing !== null || loading || id === '') return;
        setLoading(true);
        setError(null);
        try {
            const answer = await invokeExplainNews({ id });
            const fetched = briefingFrom(answer);
            if (!mounted.current) return;
            if (fetched === null) setError(EXPLAIN_FAILED);
            else setBriefing(fetched);
        } catch {
            if (mounted.current) setError(EXPLAIN_FAILED);
        } finally {
            if (mounted.current) setLoading(false);
        }
    };

    const speak = async () => {
        if (briefing === null || speaking) return;
        const text = readAloudText(briefing);
        const url = (article.ttsUrl ?? '').trim();
        if (url === '' && text.trim() === '') return;
        const run = ++speechRun.current.value;
        const latest = () => run === speechRun.current.value;
        setSpeaking(true);
        setError(null);
        try {
            if (url !== '') await invokeSpeakUrl(url, article.ttsTextHash);
            else await invokeSpeakCached(text);
        } catch {
            if (latest()) {
                try {
                    await invokeSpeakCached(text);
                } catch {
                    if (latest()) setError(SPEECH_FAILED);
                }
            }
        }
        if (latest()) setSpeaking(false);
    };

    const stop = () => {
        speechRun.current.value++;
        setSpeaking(false);
        invokeStopSpeaking().catch(() => undefined);
    };

    return (
        <div className="mt-4 rounded-zemlo-md border border-(--color-zemlo-news-rule) p-3">
            <div className="flex items-center gap-2">
                <button type="button" className="zemlo-btn zemlo-btn-ghost" onClick={() => void toggle()}>
                    {open ? '收起解读' : 'AI 解读'}
                </button>
                {open && briefing !== null && (
                    <button
                        type="button"
                        className="zemlo-btn zemlo-btn-ghost"
                        onClick={speaking ? stop : () => void speak()}
                    >
                        {speaking ? '停止' : '听解读'}
                    </button>
                )}
            </div>
            {open && (
                <div className="mt-2 text-zemlo-b1 leading-6" aria-live="polite">
                    {loading && <p className="m-0 text-(--color-zemlo-news-muted)">解读生成中…</p>}
                    {error !== null && <p className="m-0 text-(--zemlo-error)">{error}</p>}
                    {!loading &&
                        briefing !== null &&
                        PARTS.map(([key, heading]) => (
                            <section key={key} className="mt-2">
                                <h4 className="m-0 text-zemlo-t4 font-semibold">{heading}</h4>
                                <p className="zemlo-break-text m-0">{briefing[key]}</p>
                            </section>
                        ))}
                    {!loading && briefing === null && error === null && (
                        <p className="m-0 text-(--color-zemlo-news-muted)">{EXPLAIN_FAILED}</p>
                    )}
                </div>
            )}
        </div>
    );
}
