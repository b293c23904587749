#!/usr/bin/env bash
# Sets up what is missing, builds everything twice (warnings as errors; and the unit tests
# with AddressSanitizer + UndefinedBehaviorSanitizer), cross-builds the Windows programs and
# their unit tests (scripts/build-windows.sh), and runs every test, the Windows ones under Wine
# (label "wine"). The tests that draw run on a private Xvfb display; HOME, XDG folders, TMPDIR
# and the Wine prefixes point at a scratch folder, so nothing touches the real home folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLMORA_WERROR=ON -DVELLMORA_WINE_TESTS=ON
cmake --build build/test -j "$jobs"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DVELLMORA_WERROR=ON -DVELLMORA_SANITIZE=ON -DVELLMORA_GL_TESTS=OFF -DVELLMORA_BENCHMARKS=OFF \
  -DVELLMORA_PROGRAMS=OFF
cmake --build build/asan -j "$jobs"
bash scripts/build-windows.sh --tests

scratch=$(mktemp -d)
source scripts/xvfb.sh
stop_wine() {
  local prefix
  for prefix in "$scratch/wine" "$scratch/wine-units"; do
    if [ -d "$prefix" ]; then WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; fi
  done
}
cleanup() { stop_wine; stop_private_xvfb; rm -rf "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/tmp"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" TMPDIR="$scratch/tmp"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start_private_xvfb

# Two Wine prefixes: one for the programs' screens and install, one for the Windows unit tests,
# which write into the Windows preference folder that the game's screens read.
export WINEPREFIX="$scratch/wine" VELLMORA_WINE_UNIT_PREFIX="$scratch/wine-units" WINEDEBUG=-all
echo "== Preparing the Wine prefixes"
wine_setup=()
for prefix in "$WINEPREFIX" "$VELLMORA_WINE_UNIT_PREFIX"; do
  (WINEPREFIX="$prefix" env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER timeout 180 wineboot -i >/dev/null 2>&1 &&
    WINEPREFIX="$prefix" timeout 120 wineserver -w) &
  wine_setup+=($!)
done
for pid in "${wine_setup[@]}"; do wait "$pid"; done

status=0
echo "== Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
(cd build/asan && ctest --output-on-failure -j "$jobs" -L unit) || status=1
echo "== All tests but the Windows programs"
(cd build/test && ctest --output-on-failure -j "$jobs" -LE wine) || status=1
# On their own afterwards: Wine and llvmpipe would slow the timed input tests above.
echo "== The Windows programs under Wine"
(cd build/test && ctest --output-on-failure -j "$jobs" -L wine) || status=1
exit $status
