#!/usr/bin/env bash
# The picture, PDF and QR tools: in node the PDF writer and the metadata removal beside a copy of
# their bytes; in Chromium compress, images to PDF and QR reading beside the bare pipelines.
set -euo pipefail
cd "$(dirname "$0")/../web"
npx --no-install jiti e2e/bench/bytesBench.ts || echo "image bytes bench: FAILED"
npx --no-install jiti e2e/bench/imageBench.ts || echo "image bench: FAILED"
