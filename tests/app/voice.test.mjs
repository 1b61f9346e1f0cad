// Push-to-talk end to end: a private PulseAudio daemon whose pipe source is the microphone,
// zemlo-fake-cloud as the recognition service over TLS, and the program's dispatcher, first
// through `zemlo-cli session`, then through the real program's page under Xvfb.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { startCliSession } from './cli_session.mjs';
import { freshHome, sleep, startFakeCloud, waitFor, webDriverSession } from './lib.mjs';
import { startPulse } from './pulse.mjs';

const SECRET_ID = 'AKIDappTestVoice';
const SECRET_KEY = 'app-test-voice-secret';
const SENTENCE = '明天上午九点提醒我开会';
const RATE = 48000;

// 0.3 s of stereo float samples, and what the recognition service must receive: converted to 16
// bits by the audio server (each float is a 16-bit value over 32768, which any rounding keeps),
// mixed down (truncated toward zero), every third sample (48 kHz -> 16 kHz).
function knownSamples() {
  const frames = (RATE * 3) / 10;
  const values = Int16Array.from({ length: frames * 2 }, (_, k) => ((k * 997) % 32767) - 16383);
  const floats = Float32Array.from(values, (v) => v / 32768);
  const mono = [];
  for (let f = 0; f < frames; f++) mono.push(((values[2 * f] + values[2 * f + 1]) / 2) | 0);
  const expected = [];
  for (let i = 0; i < Math.floor(mono.length / 3); i++) expected.push(mono[3 * i]);
  return { bytes: Buffer.from(floats.buffer), expected };
}

function sign(headers, body) {
  const sha = (s) => crypto.createHash('sha256').update(s).digest('hex');
  const ts = headers['x-tc-timestamp'];
  const date = new Date(Number(ts) * 1000).toISOString().slice(0, 10);
  const canonical = `POST\n/\n\ncontent-type:${headers['content-type']}\nhost:${headers.host}\nx-tc-action:${headers['x-tc-action'].toLowerCase()}\n\ncontent-type;host;x-tc-action\n${sha(body)}`;
  const scope = `${date}/asr/tc3_request`;
  const toSign = `TC3-HMAC-SHA256\n${ts}\n${scope}\n${sha(canonical)}`;
  let key = crypto.createHmac('sha256', `TC3${SECRET_KEY}`).update(date).digest();
  key = crypto.createHmac('sha256', key).update('asr').digest();
  key = crypto.createHmac('sha256', key).update('tc3_request').digest();
  const signature = crypto.createHmac('sha256', key).update(toSign).digest('hex');
  return `TC3-HMAC-SHA256 Credential=${SECRET_ID}/${scope}, SignedHeaders=content-type;host;x-tc-action, Signature=${signature}`;
}

function samplesOfWav(wav) {
  assert.equal(wav.toString('latin1', 0, 4), 'RIFF');
  assert.equal(wav.toString('latin1', 8, 16), 'WAVEfmt ');
  assert.deepEqual([wav.readUInt16LE(20), wav.readUInt16LE(22), wav.readUInt32LE(24), wav.readUInt16LE(34)], [1, 1, 16000, 16]);
  assert.equal(wav.readUInt32LE(40), wav.length - 44);
  const out = [];
  for (let i = 44; i < wav.length; i += 2) out.push(wav.readInt16LE(i));
  return out;
}

// The one recognition request the fake received, checked and decoded.
async function recognitionRequest(fake) {
  const seen = await (await fetch(`${fake.base}/__control/requests`)).json();
  const asr = seen.filter((r) => r.path === '/');
  assert.equal(asr.length, 1);
  const { headers, body } = asr[0];
  assert.equal(headers['x-tc-action'], 'SentenceRecognition');
  assert.equal(headers.host, `127.0.0.1:${fake.port}`);
  assert.equal(headers.authorization, sign(headers, body));
  const payload = JSON.parse(body);
  const wav = Buffer.from(payload.Data, 'base64');
  assert.equal(payload.DataLen, wav.length);
  return samplesOfWav(wav);
}

async function voiceWorld() {
  const fake = await startFakeCloud(['--asr-sentence', SENTENCE], {
    TENCENT_SECRET_ID: SECRET_ID,
    TENCENT_SECRET_KEY: SECRET_KEY,
  });
  const pulse = await startPulse({ format: 'float32le', rate: RATE, channels: 2 });
  const home = freshHome();
  const env = {
    ...home,
    TMPDIR: home.HOME,
    PULSE_SERVER: pulse.server,
    ZEMLO_ASR_HOST: `127.0.0.1:${fake.port}`,
    SSL_CERT_FILE: fake.ca,
    TENCENT_SECRET_ID: SECRET_ID,
    TENCENT_SECRET_KEY: SECRET_KEY,
  };
  return {
    fake,
    pulse,
    env,
    async close() {
      fake.process.kill('SIGTERM');
      await fake.exited;
      await pulse.stop();
    },
  };
}

test('zemlo-cli session: start, speak, stop gives the sentence of a correctly signed request', async () => {
  const world = await voiceWorld();
  try {
    const cli = startCliSession(world.env);
    const { lines } = cli;

    cli.send('start_voice_input {}\n');
    await waitFor('the start answer', () => lines.includes('1 ok null'), 20000);
    const { bytes, expected } = knownSamples();
    world.pulse.feed(bytes);
    await sleep(1500); // real audio: the daemon hands the samples over within a few fragments
    assert.equal(await cli.end('\nstop_voice_input {}\n'), 0, cli.stderr());
    const stderr = cli.stderr();
    assert.deepEqual(lines, ['1 ok null', `3 ok ${JSON.stringify(SENTENCE)}`]);

    assert.deepEqual(await recognitionRequest(world.fake), expected);
    for (const secret of [SECRET_ID, SECRET_KEY, 'Signature=']) assert.ok(!stderr.includes(secret), `stderr holds ${secret}`);
    assert.match(stderr, /\[voice\/asr\] 识别成功 request_id=Some\("[0-9a-f-]+"\) text=明天上午九点提醒我开会/);
  } finally {
    await world.close();
  }
});

test('the real program: the page starts and stops voice input and gets the sentence', async () => {
  const world = await voiceWorld();
  const session = await webDriverSession(world.env);
  try {
    const invoke = (cmd) =>
      session.executeAsync(
        `const [cmd, done] = arguments;
         window.__zemloIpc.invoke(cmd, {}).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e }));`,
        [cmd],
      );
    assert.deepEqual(await invoke('start_voice_input'), { ok: true, v: null });
    const { bytes, expected } = knownSamples();
    world.pulse.feed(bytes);
    await sleep(1500);
    assert.deepEqual(await invoke('stop_voice_input'), { ok: true, v: SENTENCE });
    assert.deepEqual(await recognitionRequest(world.fake), expected);
    assert.deepEqual(await invoke('stop_voice_input'), { ok: false, e: '当前未在录音' });
  } finally {
    await session.close();
    await world.close();
  }
});
