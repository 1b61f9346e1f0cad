import { useEffect, useState } from 'react';
import { invokeGetNewsDetail } from '../../core/commands/getNewsDetail';
import { readerParagraphs } from './articleText';
import type { NewspaperArticle } from './edition';
import { ExplanationCard } from './ExplanationCard';

function fullTextOf(item: unknown): string | null {
    if (item === null || typeof item !== 'object') return null;
    const { contentZh, content } = item as { contentZh?: unknown; content?: unknown };
    for (const candidate of [contentZh, content]) {
        const text = typeof candidate === 'string' ? candidate.trim() : '';
        if (text !== '') return text;
    }
    return null;
}

export function ArticleReader({ article, onBack }: { article: NewspaperArticle; onBack(): void }) {
    const id = (article.newsItemId ?? '').trim();
    const [detail, setDetail] = useState<{ id: string; text: string | null } | null>(null);
    const loading = id !== '' && detail?.id !== id;

    useEffect(() => {
        if (id === '') return;
        let current = true;
        invokeGetNewsDetail(id).then(
            (item) => current && setDetail({ id, text: fullTextOf(item) }),
            () => current && setDetail({ id, text: null }),
        );
        return () => {
            current = false;
        };
    }, [id]);

    const paragraphs = loading ? [] : readerParagraphs(detail?.text ?? null, article);
    const summary = (article.summary ?? '').trim();
    return (
        <article className="px-4 pb-6">
            <button
                type="button"
                aria-label="返回列表"
                onClick={onBack}
                className="border-0 bg-transparent p-0 text-zemlo-t2 font-medium text-(--zemlo-primary)"
            >
                ← 返回
            </button>
            {article.tier === 'headline' && (
                <p className="m-0 mt-3 text-zemlo-t5 font-semibold tracking-widest">头条</p>
            )}
            <h2 className="zemlo-break-text m-0 mt-2 font-zemlo-serif text-zemlo-20 leading-snug font-bold">
                {article.title}
            </h2>
            {article.source.trim() !== '' && (
                <p className="m-0 mt-1 text-zemlo-t4 text-(--color-zemlo-news-muted)">
                    来源：{article.source}
                </p>
            )}
            <div className="mt-3 font-zemlo-serif text-zemlo-body leading-[1.8]">
                {loading ? (
                    <p className="m-0 text-(--color-zemlo-news-muted)">加载中…</p>
                ) : paragraphs.length > 0 ? (
                    paragraphs.map((paragraph, index) => (
                        <p key={index} className="zemlo-break-text m-0 mb-3">
                            {paragraph}
                        </p>
                    ))
                ) : (
                    summary !== '' && <p className="zemlo-break-text m-0">摘要：{summary}</p>
                )}
            </div>
            {!loading && article.tier !== 'brief' && <ExplanationCard article={article} />}
        </article>
    );
}
