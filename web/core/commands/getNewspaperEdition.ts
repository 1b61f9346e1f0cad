import { invokeCommand } from '../invoke';

export interface NewspaperEditionAnswer {
    ok?: boolean;
    edition: unknown;
    delayed?: boolean;
    requestedDate?: string | null;
}

export function invokeGetNewspaperEdition(
    options: { editionDate?: string | null } = {},
): Promise<NewspaperEditionAnswer> {
    const editionDate = options.editionDate?.trim();
    return invokeCommand<NewspaperEditionAnswer>('get_newspaper_edition', {
        editionDate: editionDate ? editionDate : null,
    });
}
