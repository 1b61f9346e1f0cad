#!/usr/bin/env bash
# The tools panel: search per keystroke, opening the panel in Chromium, the panel's script size.
set -euo pipefail
cd "$(dirname "$0")/../web"
npx --no-install jiti e2e/bench/toolsBench.ts || echo "tools bench: FAILED"
