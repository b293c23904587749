#!/usr/bin/env bash
# The game built with the three release settings as the packaging scripts pass them
# (scripts/release-options.sh), in a build folder of its own (kept between runs, so a later run
# rebuilds only what the settings change):
# - wrong values stop the configure step with a message that names the setting;
# - the address, the version and the date given are found, whole, in the program, which then
#   starts and draws its launcher (a screenshot on the test's X display);
# - other values rebuild the program with the new ones; no option gives the defaults back.
# The game only: no tests, no setup program. The build's parallelism is the build tool's own, or
# CMAKE_BUILD_PARALLEL_LEVEL.
#
#   release_build_test.sh SOURCE_DIR BUILD_DIR CMAKE GENERATOR [CMAKE ARGUMENT...]
set -euo pipefail
source_dir=$1 build=$2 cmake=$3 generator=$4
shift 4
extra=("$@")
source "$source_dir/scripts/release-options.sh"
started=$SECONDS
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Configures the build folder with the packaging scripts' release options.
configure() {
  release_options release_build_test "$@"
  "$cmake" -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DVELLMORA_WERROR=ON \
    -DVELLMORA_TESTS=OFF -DVELLMORA_BENCHMARKS=OFF "${extra[@]}" "${release_cmake_arguments[@]}"
}

# ---------------------------------------------------------------- values the configure refuses
# option, value, the setting the message must name
refused=(
  --build-date 2027-1-04 VELLMORA_BUILD_DATE
  --build-date 2027-13-01 VELLMORA_BUILD_DATE
  --build-date 2027-02-29 VELLMORA_BUILD_DATE
  --build-date 2027-04-31 VELLMORA_BUILD_DATE
  --build-date " 2027-01-04" VELLMORA_BUILD_DATE
  --build-date "" VELLMORA_BUILD_DATE
  --version "" VELLMORA_VERSION
  --version '0.3"' VELLMORA_VERSION
  --version '0.3\' VELLMORA_VERSION
  --version "$(printf '0.3\nx')" VELLMORA_VERSION
  --version "$(printf '0.3\tx')" VELLMORA_VERSION
  --version 123456789012345678901234567890123 VELLMORA_VERSION
  --manifest-url http://example.org/v/manifest.json VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url ftp://example.org/v/manifest.json VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url https:// VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url "https://example.org/a b.json" VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url 'https://example.org/"m.json' VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url 'https://example.org\m.json' VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url http://localhost@example.org/m.json VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url http://127.0.0.1.example.org/m.json VELLMORA_UPDATE_MANIFEST_URL
  --manifest-url http://127.0.0.1:80x/m.json VELLMORA_UPDATE_MANIFEST_URL
)
for ((i = 0; i < ${#refused[@]}; i += 3)); do
  option=${refused[i]} value=${refused[i + 1]} setting=${refused[i + 2]}
  if configure "$option" "$value" >"$scratch/out" 2>"$scratch/err"; then
    fail "$option '$value' was accepted"
  elif ! tr -s ' \n' ' ' <"$scratch/err" | grep -q "The release setting $setting ($option of"; then
    fail "$option '$value' stopped the configure step without naming $setting:"
    cat "$scratch/err" >&2
  fi
done
echo "refused values checked at $((SECONDS - started)) s"

# ---------------------------------------------------------------- builds with settings
program="$build/Vellmora"
build_game() {
  configure "$@" >"$scratch/out" 2>"$scratch/err" || { cat "$scratch/out" "$scratch/err" >&2; exit 1; }
  "$cmake" --build "$build" --target Vellmora >"$scratch/out" 2>&1 || { cat "$scratch/out" >&2; exit 1; }
  strings -a -n 3 "$program" >"$scratch/strings"
}
# Each text is one whole string of the program.
expect_strings() {
  local text
  for text in "$@"; do
    grep -Fxq -- "$text" "$scratch/strings" || fail "\"$text\" is not a string of the program"
  done
}
expect_no_text() {
  local text
  for text in "$@"; do
    if grep -Fq -- "$text" "$scratch/strings"; then fail "the program still holds \"$text\""; fi
  done
}

# An address whose query would hold trigraphs in an ordinary string literal (the build treats
# warnings as errors), and a version with a space.
url_a='https://updates.example.org/vellmora/manifest.json?channel=a??=1'
build_game --manifest-url "$url_a" --version "7.1 test" --build-date 2031-05-17
expect_strings "$url_a" "7.1 test" 2031-05-17
echo "first build at $((SECONDS - started)) s"

# A loopback address on a port nobody serves, so the started launcher reaches nothing.
url_b='http://127.0.0.1:9/release-test/manifest.json'
build_game --manifest-url "$url_b" --version 7.2-b --build-date 2032-02-29
expect_strings "$url_b" 7.2-b 2032-02-29
expect_no_text "$url_a" "7.1 test" 2031-05-17
echo "second build at $((SECONDS - started)) s"

# The program starts with these settings and draws the launcher.
if [ -z "${DISPLAY:-}" ]; then
  fail "no X display (DISPLAY) to start the program on"
else
  mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/tmp"
  shot="$build/launcher-7.2-b.bmp"
  rm -f "$shot"
  if ! (cd "$scratch" && HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" TMPDIR="$scratch/tmp" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    ZR_SHOT="$shot" ZR_FRAMES=40 timeout 120 "$program" >"$scratch/out" 2>&1); then
    fail "the program did not end its screenshot run:"
    cat "$scratch/out" >&2
  elif [ "$(head -c 2 "$shot" 2>/dev/null)" != BM ] || [ "$(stat -c %s "$shot")" -lt 100000 ]; then
    fail "no screenshot of the launcher in $shot"
  else
    echo "launcher drawn: $shot"
  fi
fi
echo "program run at $((SECONDS - started)) s"

# No options: the defaults, and nothing of the earlier settings.
build_game
expect_strings 0.2 2026-10-30
expect_no_text "$url_b" 7.2-b 2032-02-29 "$url_a"
echo "default build at $((SECONDS - started)) s"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "release settings found in the program; $((SECONDS - started)) s in all"
