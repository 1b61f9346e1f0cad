#!/usr/bin/env bash
# The navigator in Chromium: opening, a search keystroke and an arrow press with a 5,000-site
# catalogue beside a 60-site one, and the gzip size of the navigator's script.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -f dist/index.html ]] || exit 0
npx --no-install jiti e2e/bench/navigatorBench.ts || echo "navigator bench: FAILED"
