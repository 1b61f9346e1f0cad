// Read-aloud end to end: zemlo-fake-cloud as the synthesis service and the audio links over TLS,
// the program's dispatcher first through `zemlo-cli session`, then through the real program's
// page under Xvfb, whose listener gets the preload's event.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import net from 'node:net';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { startCliSession } from './cli_session.mjs';
import { freshHome, startFakeCloud, waitFor, webDriverSession } from './lib.mjs';

const API_KEY = 'sk-app-test-tts-key';
const SYNTHESIS = '/api/v1/services/audio/tts/SpeechSynthesizer';
const md5 = (text) => crypto.createHash('md5').update(text, 'utf8').digest('hex');
const speech = (text) => `ID3 zemlo-fake-cloud speech: ${text}`;

async function ttsWorld() {
  const fake = await startFakeCloud([], { DASHSCOPE_API_KEY: API_KEY });
  const home = freshHome();
  const cache = join(home.HOME, 'tts-cache');
  const env = {
    ...home,
    // A name under localhost, so the workspace label in front of it still reaches the fake.
    ZEMLO_TTS_HOST: `localhost:${fake.port}`,
    ZEMLO_TTS_CACHE_DIR: cache,
    SSL_CERT_FILE: fake.ca,
    DASHSCOPE_API_KEY: API_KEY,
    no_proxy: '127.0.0.1,localhost,.localhost',
  };
  return {
    fake,
    env,
    cache,
    async post(path, body) {
      const reply = await fetch(`${fake.base}${path}`, { method: 'POST', body: JSON.stringify(body) });
      assert.equal(reply.status, 200, await reply.text());
    },
    async close() {
      fake.process.kill('SIGTERM');
      await fake.exited;
    },
  };
}

// A plain TCP listener that notes whether a client opened with a TLS handshake, then hangs up.
async function handshakeProbe() {
  const seen = [];
  const server = net.createServer((socket) => {
    socket.once('data', (chunk) => {
      seen.push(chunk[0] === 0x16 ? 'tls' : 'plain');
      socket.destroy();
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { port: server.address().port, seen, close: () => new Promise((r) => server.close(r)) };
}

test('zemlo-cli session: preload, read-aloud and links against the fake synthesis service', async () => {
  const world = await ttsWorld();
  const probe = await handshakeProbe();
  const session = startCliSession(world.env);
  try {
    const morning = '早上好，今天的报纸到了';
    const hash = md5(morning);
    session.send(`preload_tts ${JSON.stringify({ text: ` ${morning} ` })}\n`);
    const ready = `event tts:ready {"textHash":"${hash}"}`;
    await waitFor('the preload event', () => session.lines.includes(ready), 20000);
    assert.deepEqual(session.lines, [`1 ok "${hash}"`, ready]);
    assert.equal(readFileSync(join(world.cache, `cache_${hash}.mp3`), 'utf8'), speech(morning));

    // Synthesised on the spot, then cached; nothing plays it here.
    const night = '晚安';
    session.send(`speak_cached ${JSON.stringify({ text: night })}\n`);
    await waitFor('the read-aloud answer', () => session.lines.some((l) => l.startsWith('2 ')), 20000);
    assert.equal(session.lines.at(-1), '2 error "当前系统暂不支持朗读"');
    assert.equal(readFileSync(join(world.cache, `cache_${md5(night)}.mp3`), 'utf8'), speech(night));

    // The service answers with an http:// link to its audio route: fetched (over https), cached.
    await world.post('/__control/tts', { answer: 'url' });
    const linked = '链接里的语音';
    session.send(`speak_cached ${JSON.stringify({ text: linked })}\n`);
    await waitFor('the linked answer', () => session.lines.some((l) => l.startsWith('3 ')), 20000);
    assert.equal(session.lines.at(-1), '3 error "当前系统暂不支持朗读"');
    assert.equal(readFileSync(join(world.cache, `cache_${md5(linked)}.mp3`), 'utf8'), speech(linked));

    // A link given as http:// opens with a TLS handshake.
    const audio = { output: { audio: { url: `http://localhost:${probe.port}/a.mp3` } } };
    await world.post('/__control/script', { method: 'POST', path: SYNTHESIS, status: 200, body: audio, times: 1 });
    session.send(`speak_cached ${JSON.stringify({ text: '探针' })}\n`);
    await waitFor('the probe answer', () => session.lines.some((l) => l.startsWith('4 ')), 20000);
    assert.match(session.lines.at(-1), /^4 error "下载音频失败: /);
    assert.deepEqual([...new Set(probe.seen)], ['tls']);

    // A news item's audio link points at the fake's audio route on the host it was asked on.
    const { item } = await (await fetch(`${world.fake.base}/getNewsDetail`, { method: 'POST', body: '{"id":"n-001"}' })).json();
    assert.equal(item.ttsUrl, `http://127.0.0.1:${world.fake.port}/audio/n-001.mp3`);
    session.send(`preload_url ${JSON.stringify({ url: item.ttsUrl, textHash: item.ttsTextHash })}\n`);
    await waitFor('the audio preload', () => session.lines.some((l) => l.startsWith('5 ')), 20000);
    assert.equal(session.lines.at(-1), `5 ok "${item.ttsTextHash}"`);
    assert.equal(readFileSync(join(world.cache, `cache_${item.ttsTextHash}.mp3`), 'utf8'), speech('n-001.mp3'));

    assert.equal(await session.end(), 1); // the read-aloud calls end with their error texts
    assert.deepEqual(readdirSync(world.cache).filter((f) => !f.endsWith('.mp3')), []);
    assert.ok(!session.stderr().includes(API_KEY), 'stderr holds the API key');
    assert.match(session.stderr(), new RegExp(`\\[tts\\] preload 完成, hash=${hash}`));
  } finally {
    await probe.close();
    await world.close();
  }
});

test('the real program: a page listener receives tts:ready from a preload', async () => {
  const world = await ttsWorld();
  const session = await webDriverSession(world.env);
  try {
    const text = '页面上的预加载';
    const got = await session.executeAsync(
      `const [text, done] = arguments;
       const ipc = window.__zemloIpc;
       let answer;
       const id = ipc.listen('tts:ready', (payload) => {
         ipc.unlisten(id);
         setTimeout(() => done({ answer, payload }), 0);
       });
       ipc.invoke('preload_tts', { text }).then((v) => (answer = v), (e) => done({ error: e }));`,
      [text],
    );
    assert.deepEqual(got, { answer: md5(text), payload: { textHash: md5(text) } });
  } finally {
    await session.close();
    await world.close();
  }
});
