import { invokeCommand } from '../invoke';

/** Opens the url with the program at `app` (a path the browser lookup gave), else the system's. */
export async function openUrl(url: string, app?: string): Promise<void> {
    await invokeCommand('plugin:opener|open_url', app ? { url, with: app } : { url });
}
