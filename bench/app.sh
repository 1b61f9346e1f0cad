#!/usr/bin/env bash
# The real-program benchmarks, under Xvfb with openbox like the real-program tests, on a D-Bus
# session whose keyring is unlocked, as at a person's desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -x build/zemlo-bare-webview ]] || exit 0
display=:$((80 + RANDOM % 9))
while [[ -e /tmp/.X11-unix/X${display#:} ]]; do display=:$((${display#:} + 1)); done
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
keyring_home=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$keyring_home"' EXIT
export DISPLAY=$display KEYRING_HOME=$keyring_home
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
dbus-run-session -- bash -c '
  if command -v gnome-keyring-daemon >/dev/null; then
    printf "%s" zemlo-bench | HOME=$KEYRING_HOME XDG_DATA_HOME=$KEYRING_HOME gnome-keyring-daemon --unlock --components=secrets >/dev/null
  fi
  tests/app/start-wm 2>&1 || exit 1
  node bench/app_bench.mjs
  node bench/app_panels.mjs
' 2>/dev/null
