#!/usr/bin/env bash
# The cron engine's year scan and file-hash's sliced MD5, each beside its bare baseline.
set -euo pipefail
cd "$(dirname "$0")/../web"
npx --no-install jiti e2e/bench/cronFileHashBench.ts || echo "cron and file-hash bench: FAILED"
