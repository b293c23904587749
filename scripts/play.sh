#!/usr/bin/env bash
# Sets up what is missing, builds the game and runs it in a window. Without a display it plays
# the scripted demo city on a private Xvfb display and writes a screenshot instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh --game
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLMORA_TESTS=OFF -DVELLMORA_BENCHMARKS=OFF
cmake --build build/release -j "$(nproc)"

game="$root/build/release/Vellmora"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game"
fi

source scripts/xvfb.sh
trap stop_private_xvfb EXIT
start_private_xvfb
mkdir -p "$root/out"
shot="$root/out/screenshot.bmp"
rm -f "$shot"
echo "No display found: running the demo city on a private Xvfb display."
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ZR_DEMO=1 ZR_SHOT="$shot" ZR_FRAMES=${ZR_FRAMES:-120} \
  timeout 300 "$game"
if [ -f "$shot" ]; then
  echo "Screenshot written to $shot"
else
  echo "The game wrote no screenshot" >&2
  exit 1
fi
