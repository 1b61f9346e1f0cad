import { useCallback, useEffect, useRef, useState } from 'react';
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
    const engine = useRef<ImageEngine | null>(null);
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

    useEffect(() => {
        const own = new ImageEngine();
        engine.current = own;
        return () => {
            previews.clear();
            own.dispose();
        };
    }, [previews]);

    const load = useCallback(
        async (file: File): Promise<LoadedPicture | null> => {
            previews.clear();
            setPreview(null);
            setError('');
            try {
                const size = await engine.current!.load(file);
                setPicture(size);
                return size;
            } catch (reason) {
                setPicture(null);
                setError(describe(reason));
                return null;
            }
        },
        [previews, describe],
    );

    const render = useCallback((recipe: Recipe) => {
        previews.run(() => engine.current!.render(recipe, { type: 'image/png' }));
    }, [previews]);

    const save = useCallback(
        async (recipe: Recipe, output: Output): Promise<Blob | null> => {
            try {
                return (await engine.current!.render(recipe, output)).blob;
            } catch (reason) {
                setError(describe(reason));
                return null;
            }
        },
        [describe],
    );

    const reset = useCallback(() => {
        previews.clear();
        setPicture(null);
        setPreview(null);
        setError('');
    }, [previews]);

    return { picture, preview, error, setError, load, render, save, reset };
}
