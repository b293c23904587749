#!/usr/bin/env bash
# Sets up what is missing, builds everything twice (warnings as errors; and the unit tests
# with AddressSanitizer + UndefinedBehaviorSanitizer), and runs every test. The tests that
# draw run on a private Xvfb display; HOME, XDG folders and TMPDIR point at a scratch folder,
# so nothing touches the real home folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLMORA_WERROR=ON
cmake --build build/test -j "$jobs"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DVELLMORA_WERROR=ON -DVELLMORA_SANITIZE=ON -DVELLMORA_GL_TESTS=OFF -DVELLMORA_BENCHMARKS=OFF \
  -DVELLMORA_PROGRAMS=OFF
cmake --build build/asan -j "$jobs"

scratch=$(mktemp -d)
source scripts/xvfb.sh
cleanup() { stop_private_xvfb; rm -rf "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/tmp"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" TMPDIR="$scratch/tmp"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start_private_xvfb

status=0
echo "== Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
(cd build/asan && ctest --output-on-failure -j "$jobs" -L unit) || status=1
echo "== All tests"
(cd build/test && ctest --output-on-failure -j "$jobs") || status=1
exit $status
