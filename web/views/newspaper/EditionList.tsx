import { memo } from 'react';
import { openUrlWithBrowser } from '../../core/browser/openUrlWithBrowser';
import { cleanProject, headlineOf, isWebAddress, teaserOf } from './articleText';
import {
    newspaperSectionLabels,
    type IndieProject,
    type NewspaperArticle,
    type NewspaperEdition,
    type NewspaperSection,
} from './edition';

const SECTION_ORDER: NewspaperSection[] = ['venture', 'tech', 'science', 'philosophy', 'macro'];

function ArticleRow({
    article,
    headline = false,
    onOpen,
}: {
    article: NewspaperArticle;
    headline?: boolean;
    onOpen(article: NewspaperArticle): void;
}) {
    const teaser = teaserOf(article);
    return (
        <button
            type="button"
            aria-label={`阅读：${article.title}`}
            onClick={() => onOpen(article)}
            className={`block w-full border-0 bg-transparent py-2.5 text-left text-inherit ${headline ? 'border-l-2 border-solid border-(--color-zemlo-news-ink) pl-3' : 'p-0'}`}
        >
            <span className="line-clamp-2 font-zemlo-serif text-zemlo-t3 leading-snug font-semibold">
                {headline && <span className="mr-1.5 text-zemlo-t5 font-bold">头条</span>}
                {article.title}
            </span>
            {teaser !== '' && (
                <span className="mt-1 line-clamp-3 text-zemlo-b2 leading-5 text-(--color-zemlo-news-muted)">
                    {teaser}
                </span>
            )}
            {article.source.trim() !== '' && (
                <span className="mt-1 block text-zemlo-t5 text-(--color-zemlo-news-subtle)">
                    {article.source}
                </span>
            )}
        </button>
    );
}

function ProjectCard({ project }: { project: IndieProject }) {
    const { title, description, source } = cleanProject(project);
    const url = project.url.trim();
    return (
        <li className="rounded-zemlo-md border border-(--color-zemlo-news-rule) p-2.5">
            <p className="m-0 text-zemlo-t2 font-semibold">{title || '未命名项目'}</p>
            {description !== '' && (
                <p className="m-0 mt-1 line-clamp-4 text-zemlo-b2 leading-5">{description}</p>
            )}
            {source !== '' && (
                <p className="m-0 mt-1 text-zemlo-t5 text-(--color-zemlo-news-subtle)">{source}</p>
            )}
            {isWebAddress(url) && (
                <button
                    type="button"
                    className="zemlo-btn zemlo-btn-ghost mt-2"
                    onClick={() => void openUrlWithBrowser(url)}
                >
                    前往源网站
                </button>
            )}
        </li>
    );
}

export const EditionList = memo(function EditionList({
    edition,
    onOpen,
}: {
    edition: NewspaperEdition;
    onOpen(article: NewspaperArticle): void;
}) {
    const headline = headlineOf(edition.articles);
    const rest = edition.articles.filter((article) => article !== headline);
    return (
        <div className="px-4">
            {headline && (
                <section aria-label="头条" className="pb-2">
                    <ArticleRow article={headline} headline onOpen={onOpen} />
                </section>
            )}
            {SECTION_ORDER.map((section) => {
                const inSection = rest.filter((article) => article.section === section);
                const ordered = [
                    ...inSection.filter((article) => article.tier !== 'brief'),
                    ...inSection.filter((article) => article.tier === 'brief'),
                ];
                const placeholder =
                    section === 'philosophy' && ordered.length === 0 ? edition.philosophyPlaceholder : null;
                if (ordered.length === 0 && !placeholder) return null;
                const label = newspaperSectionLabels[section];
                return (
                    <section key={section} aria-label={label} className="border-t border-(--color-zemlo-news-rule) pt-2">
                        <h3 className="m-0 text-zemlo-t5 font-bold tracking-widest">{label}</h3>
                        {ordered.map((article) => (
                            <ArticleRow key={article.id} article={article} onOpen={onOpen} />
                        ))}
                        {placeholder && (
                            <p className="m-0 py-2 text-zemlo-b2 text-(--color-zemlo-news-subtle)">{placeholder}</p>
                        )}
                    </section>
                );
            })}
            <section aria-label="创新项目" className="mt-2 border-t-2 border-(--color-zemlo-news-ink) pt-2">
                <h3 className="m-0 text-zemlo-t5 font-bold tracking-widest">{newspaperSectionLabels.indie}</h3>
                {edition.indieProjects.length === 0 ? (
                    <p className="m-0 py-2 text-zemlo-b2 text-(--color-zemlo-news-subtle)">今日暂无入选项目</p>
                ) : (
                    <ul className="m-0 mt-2 flex list-none flex-col gap-2 p-0">
                        {edition.indieProjects.map((project, index) => (
                            <ProjectCard key={`${project.id}-${index}`} project={project} />
                        ))}
                    </ul>
                )}
            </section>
        </div>
    );
});
