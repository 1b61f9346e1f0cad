import { readFile } from 'node:fs/promises';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import path from 'node:path';

const CONTENT_TYPES: Record<string, string> = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.m4a': 'audio/m4a',
    '.json': 'application/json',
};

export interface StaticServer {
    url: string;
    /** Requested paths that named no file and got the entry document instead. */
    fallbacks: string[];
    /** Requests answered by a scripted route, in order. */
    routed: RoutedRequest[];
    close(): Promise<void>;
}

export interface RoutedRequest {
    path: string;
    headers: http.IncomingHttpHeaders;
}

export interface RouteReply {
    status: number;
    body: string;
    headers?: Record<string, string>;
}

/** Scripted answers by path, asked afresh on each request. */
export type Routes = Record<string, () => RouteReply>;

// What the page protocol's content policy says of the page's own scripts and styles: none
// inline, none made from text at run time.
const PAGE_POLICY = "script-src 'self'; style-src 'self'";

// Serves a built page the way the desktop shell's page protocol does: an unknown path
// receives the entry document, under the same policy for scripts and styles. Loopback only;
// paths never leave `root`. `routes` stand in for other resources of the same origin (the web
// site's catalogue).
export async function serveDirectory(root: string, routes: Routes = {}): Promise<StaticServer> {
    const base = path.resolve(root);
    const fallbacks: string[] = [];
    const routed: RoutedRequest[] = [];

    async function load(urlPath: string): Promise<{ body: Buffer; file: string } | undefined> {
        let relative: string;
        try {
            relative = decodeURIComponent(urlPath);
        } catch {
            return undefined;
        }
        if (relative === '/' || relative === '') relative = '/index.html';
        const file = path.resolve(base, `.${path.posix.normalize(relative)}`);
        if (!file.startsWith(base + path.sep)) return undefined;
        try {
            return { body: await readFile(file), file };
        } catch {
            return undefined;
        }
    }

    const server = http.createServer((request, response) => {
        const urlPath = new URL(request.url ?? '/', 'http://127.0.0.1').pathname;
        const route = Object.hasOwn(routes, urlPath) ? routes[urlPath] : undefined;
        if (route) {
            routed.push({ path: urlPath, headers: request.headers });
            const reply = route();
            response.writeHead(reply.status, { 'cache-control': 'no-store', ...reply.headers });
            response.end(reply.body);
            return;
        }
        void (async () => {
            let found = await load(urlPath);
            if (!found) {
                fallbacks.push(urlPath);
                found = await load('/index.html');
            }
            if (!found) {
                response.writeHead(500, { 'content-type': 'text/plain' });
                response.end('index.html missing');
                return;
            }
            const type = CONTENT_TYPES[path.extname(found.file)] ?? 'application/octet-stream';
            const policy = type.startsWith('text/html') ? { 'content-security-policy': PAGE_POLICY } : {};
            response.writeHead(200, { 'content-type': type, 'cache-control': 'no-store', ...policy });
            response.end(found.body);
        })();
    });

    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address() as AddressInfo;
    return {
        url: `http://127.0.0.1:${port}/`,
        fallbacks,
        routed,
        close: () =>
            new Promise<void>((resolve, reject) => {
                server.closeAllConnections();
                server.close((error) => (error ? reject(error) : resolve()));
            }),
    };
}
