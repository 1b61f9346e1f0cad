#!/usr/bin/env bash
# The real-program benchmarks, under Xvfb with openbox like the real-program tests.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -x build/zemlo-bare-webview ]] || exit 0
display=:$((80 + RANDOM % 9))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
dbus-run-session -- bash -c 'openbox >/dev/null 2>&1 & sleep 0.5; node bench/app_bench.mjs' 2>/dev/null
