import { invokeCommand } from '../invoke';

export async function appVersion(): Promise<string> {
    const version = await invokeCommand<unknown>('plugin:app|version');
    if (typeof version !== 'string') throw new Error('no version');
    return version;
}
