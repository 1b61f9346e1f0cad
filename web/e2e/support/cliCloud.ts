import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The native programs of the build folder, as scripts/test leaves them.
const buildDir =
    process.env.ZEMLO_BUILD_DIR ?? fileURLToPath(new URL('../../../build', import.meta.url));

export interface FakeCloudRequest {
    method: string;
    path: string;
    body: string;
}

export interface FakeCloud {
    base: string;
    requests(): Promise<FakeCloudRequest[]>;
    /** A scripted reply that takes precedence over the stand-in for `times` requests. */
    script(reply: { path: string; status: number; body: string; times: number }): Promise<void>;
    close(): Promise<void>;
}

/** zemlo-fake-cloud on a free loopback port. */
export async function startFakeCloud(): Promise<FakeCloud> {
    const child: ChildProcess = spawn(path.join(buildDir, 'zemlo-fake-cloud'), ['--port', '0'], {
        stdio: ['ignore', 'pipe', 'ignore'],
    });
    const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
    const port = await new Promise<number>((resolve, reject) => {
        let out = '';
        child.stdout!.on('data', (chunk: Buffer) => {
            out += chunk.toString();
            const found = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
            if (found) resolve(Number(found[1]));
        });
        child.once('error', reject);
        child.once('exit', () => reject(new Error('zemlo-fake-cloud ended before listening')));
    });
    const base = `http://127.0.0.1:${port}`;
    return {
        base,
        requests: async () => (await fetch(`${base}/__control/requests`)).json(),
        script: async (reply) => {
            const answer = await fetch(`${base}/__control/script`, {
                method: 'POST',
                headers: { 'content-type': 'application/json' },
                body: JSON.stringify(reply),
            });
            if (!answer.ok) throw new Error(`script refused: ${await answer.text()}`);
        },
        close: async () => {
            if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
            await exited;
        },
    };
}

export interface CliAnswer {
    ok: boolean;
    /** The command's JSON answer or its error text, as zemlo-cli prints them. */
    answer: string;
}

export interface CliUser {
    uid: string;
    /** Runs one command through the program's dispatcher; unreachable points it at a dead port. */
    run(command: string, args: unknown, cloud?: 'reachable' | 'unreachable'): Promise<CliAnswer>;
    close(): Promise<void>;
}

/**
 * A user signed in through zemlo-cli against the fake cloud, in a private home without a
 * keyring: the session lives in the private backup file that every later run reads.
 */
export async function signInThroughCli(cloud: FakeCloud, email: string): Promise<CliUser> {
    const home = await mkdtemp(path.join(os.tmpdir(), 'zemlo-planner-cli-'));
    const env: NodeJS.ProcessEnv = {
        PATH: process.env.PATH,
        HOME: home,
        XDG_DATA_HOME: path.join(home, 'data'),
        XDG_CONFIG_HOME: path.join(home, 'config'),
        XDG_CACHE_HOME: path.join(home, 'cache'),
        CLOUDBASE_AUTH_BASE_URL: cloud.base,
        CLOUDBASE_HTTP_ACCESS_TOKEN: '',
        DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/zemlo-test-bus',
    };
    const run = (command: string, args: unknown, reach = 'reachable') =>
        new Promise<CliAnswer>((resolve) => {
            const base = reach === 'reachable' ? cloud.base : 'http://127.0.0.1:9';
            execFile(
                path.join(buildDir, 'zemlo-cli'),
                ['invoke', command, JSON.stringify(args)],
                { env: { ...env, CLOUDBASE_FUNCTION_BASE_URL: base }, encoding: 'utf8' },
                (error, stdout) => resolve({ ok: error === null, answer: stdout.trimEnd() }),
            );
        });

    const sent = await run('auth_send_email_code', { email });
    if (!sent.ok) throw new Error(`auth_send_email_code: ${sent.answer}`);
    const { verificationId } = JSON.parse(sent.answer) as { verificationId: string };
    const code = (await (
        await fetch(`${cloud.base}/__auth/code?email=${encodeURIComponent(email)}`)
    ).json()) as { code: string };
    const verified = await run('auth_verify_email_code', { verificationId, code: code.code, email });
    if (!verified.ok) throw new Error(`auth_verify_email_code: ${verified.answer}`);
    const { uid } = JSON.parse(verified.answer) as { uid: string };
    return { uid, run, close: () => rm(home, { recursive: true, force: true }) };
}
