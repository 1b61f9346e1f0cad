import { useCallback, useEffect, useState } from 'react';
import { useOwned } from '../kit';
import { ImageEngine, UNDECODABLE, type Rendered } from './engine';
import { LatestOnly } from './latest';
import type { Output, Recipe } from './render';

export interface LoadedPicture {
    width: number;
    height: number;
}

/**
 * One picture kept in the engine with its preview: `preview` renders one at a time, the latest
 * settings next; `save` renders once more for a download.
 */
export function usePicture(undecodable: string, drawFailed: string) {
    const engine = useOwned(() => new ImageEngine());
    const [picture, setPicture] = useState<LoadedPicture | null>(null);
    const [preview, setPreview] = useState<Blob | null>(null);
    const [error, setError] = useState('');
    const describe = useCallback(
        (reason: unknown) => (reason === UNDECODABLE ? undecodable : typeof reason === 'string' && reason ? reason : drawFailed),
        [undecodable, drawFailed],
    );
    const [previews] = useState(
        () =>
            new LatestOnly<Rendered>(
                (rendered) => setPreview(rendered.blob),
                (reason) => setError(describe(reason)),
            ),
    );

    useEffect(() => () => previews.clear(), [previews]);

    const load = useCallback(
        async (file: File): Promise<LoadedPicture | null> => {
            const own = engine();
            if (!own) return null;
            previews.clear();
            setPreview(null);
            setError('');
            try {
                const size = await own.load(file);
                setPicture(size);
                return size;
            } catch (reason) {
                setPicture(null);
                setError(describe(reason));
                return null;
            }
        },
        [engine, previews, describe],
    );

    const render = useCallback(
        (recipe: Recipe) => {
            const own = engine();
            if (own) previews.run(() => own.render(recipe, { type: 'image/png' }));
        },
        [engine, previews],
    );

    const save = useCallback(
        async (recipe: Recipe, output: Output): Promise<Blob | null> => {
            const own = engine();
            if (!own) return null;
            try {
                return (await own.render(recipe, output)).blob;
            } catch (reason) {
                setError(describe(reason));
                return null;
            }
        },
        [engine, describe],
    );

    const reset = useCallback(() => {
        previews.clear();
        setPicture(null);
        setPreview(null);
        setError('');
    }, [previews]);

    return { picture, preview, error, setError, load, render, save, reset };
}
