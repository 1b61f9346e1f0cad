// After the real-program suites: no credential the fake cloud handed out or received appears, in
// any usual spelling, in anything the programs wrote to standard error. Exits non-zero naming the
// log and the kind of credential, never the credential itself.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { SECRETS_DIR, STDERR_DIR } from './lib.mjs';

const read = (dir) => (existsSync(dir) ? readdirSync(dir).map((name) => ({ name, text: readFileSync(join(dir, name), 'utf8') })) : []);
const secrets = new Set(read(SECRETS_DIR).flatMap((f) => JSON.parse(f.text)));
const logs = read(STDERR_DIR);

// Shorter values ("Bearer", small numbers) would match ordinary log text.
const spellings = (s) => [
  s,
  JSON.stringify(s).slice(1, -1),
  JSON.stringify(JSON.stringify(s)).slice(1, -1),
  JSON.stringify(s).slice(1, -1).replaceAll('/', '\\/'),
  encodeURIComponent(s),
  Buffer.from(s).toString('base64'),
];
let found = 0;
let checked = 0;
for (const secret of secrets) {
  const digits = /^\d+$/.test(secret);
  if (secret.length < (digits ? 6 : 12)) continue;
  checked++;
  for (const form of new Set(spellings(secret))) {
    const pattern = /^\d+$/.test(form) ? new RegExp(`(?<![0-9])${form}(?![0-9])`) : null;
    for (const log of logs) {
      if (pattern ? pattern.test(log.text) : log.text.includes(form)) {
        console.error(`a ${digits ? 'code' : 'token or key'} of ${secret.length} characters appears in ${log.name}`);
        found++;
      }
    }
  }
}
console.log(`no-secrets-in-logs: ${checked} credentials checked against ${logs.length} logs`);
process.exit(found ? 1 : 0);
