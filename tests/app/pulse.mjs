// A private PulseAudio daemon for one test: its own runtime folder and native socket, a null sink
// and a pipe source of the given format as the default source, fed with known samples.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, openSync, rmSync, writeFileSync, writeSync, closeSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import net from 'node:net';
import { waitFor } from './lib.mjs';

const answers = (path) =>
  new Promise((resolve) => {
    const socket = net.connect(path, () => {
      socket.end();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });

export async function startPulse({ format = 'float32le', rate = 48000, channels = 2 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'zemlo-pa-'));
  const runtime = join(dir, 'run');
  mkdirSync(runtime, { mode: 0o700 });
  const fifo = join(dir, 'mic.fifo');
  const socket = join(dir, 'native');
  // The socket comes last, so a client that can connect finds every module loaded.
  writeFileSync(
    join(dir, 'daemon.pa'),
    [
      'load-module module-null-sink sink_name=zemlo_null',
      `load-module module-pipe-source source_name=zemlo_mic file=${fifo} format=${format} rate=${rate} channels=${channels}`,
      'set-default-source zemlo_mic',
      `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
      '',
    ].join('\n'),
  );
  const daemon = spawn(
    'pulseaudio',
    ['--daemonize=no', '--exit-idle-time=-1', '-n', '-F', join(dir, 'daemon.pa'), '--use-pid-file=no',
      '--realtime=no', '--high-priority=no', '--no-cpu-limit=yes', '--log-target=stderr'],
    { env: { PATH: process.env.PATH, HOME: dir, XDG_RUNTIME_DIR: runtime, XDG_CONFIG_HOME: join(dir, 'config') }, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let log = '';
  daemon.stderr.on('data', (c) => (log += c));
  const exited = new Promise((r) => daemon.on('exit', r));
  await waitFor(`pulseaudio's socket (${log})`, () => daemon.exitCode === null && answers(socket), 20000);
  return {
    server: `unix:${socket}`,
    log: () => log,
    // The pipe source holds the FIFO open for reading, so this never waits for a reader.
    feed(bytes) {
      const fd = openSync(fifo, constants.O_WRONLY);
      try {
        writeSync(fd, bytes);
      } finally {
        closeSync(fd);
      }
    },
    async stop() {
      if (daemon.exitCode === null && daemon.signalCode === null) daemon.kill('SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
