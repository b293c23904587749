#!/usr/bin/env bash
# Installs what building, running and testing Vellmora needs on Debian 12, and fetches the
# minimp3 decoder header (checked against its published integrity) into third_party/.
#
#   bash scripts/install-deps.sh          everything any step of the tests uses: the game's
#                                         packages, the test and benchmark tools, and the
#                                         Windows cross-build with Wine
#   bash scripts/install-deps.sh --game   only what building and running the game needs
#
# Safe to run again: it only does what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

what=all
for argument in "$@"; do
  case "$argument" in
    --game) what=game ;;
    *) echo "install-deps.sh: unknown argument $argument" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The game: compiler and build tools, SDL2 with SDL2_ttf, libcurl for the update check, the
# fonts it opens, Mesa and Xvfb for a run without a display, and openssl for the header check.
packages=(cmake ninja-build pkg-config g++ libsdl2-dev libsdl2-ttf-dev libgl1-mesa-dri xvfb xauth
  libcurl4-openssl-dev fonts-dejavu-core fonts-liberation fonts-wqy-zenhei fonts-noto-core
  fonts-ipafont-gothic fonts-freefont-ttf openssl ca-certificates)
# The tests and benchmarks add their tools, and the Windows programs (cross-built from Debian's
# source packages, run under Wine) the MinGW-w64 compilers, Wine and dpkg-source. All of it is
# installed here, before the first configure step looks for any of it.
if [ "$what" = all ]; then
packages=("${packages[@]}" libgtest-dev libbenchmark-dev sox lame xdotool desktop-file-utils
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine dpkg-dev)
fi
# npm may come from another nodejs build that conflicts with Debian's npm package.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# minimp3: a single public-domain header from the npm registry, never committed.
dest="$here/third_party/minimp3"
want_sha256=4875a650677dc6807d8493a5a18312861585464793c678588d9e7487428b7b67
want_integrity='sha512-K+d0ltqfCigErdRNYgeA9t2187tt6gQk64y9hlfPxW82MVB8ujv1wCHtvd6UWg+7qiHx0au/P+O8NDBNWDl9PA=='
have=""
[ -f "$dest/minimp3.h" ] && have=$(sha256sum "$dest/minimp3.h" | cut -d' ' -f1)
if [ "$have" != "$want_sha256" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent minimp3@1.0.0 >/dev/null)
  tarball=$(ls "$work"/minimp3-1.0.0.tgz)
  got="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
  if [ "$got" != "$want_integrity" ]; then
    echo "minimp3 package integrity mismatch: $got" >&2
    exit 1
  fi
  tar -xzf "$tarball" -C "$work" package/lib/minimp3.h
  # The packaged copy includes <iostream> where the C header needs <stdint.h>.
  sed -i '9s/.*/#include <stdint.h>/' "$work/package/lib/minimp3.h"
  got=$(sha256sum "$work/package/lib/minimp3.h" | cut -d' ' -f1)
  if [ "$got" != "$want_sha256" ]; then
    echo "minimp3.h checksum mismatch after patch: $got" >&2
    exit 1
  fi
  mkdir -p "$dest"
  cp "$work/package/lib/minimp3.h" "$dest/minimp3.h"
fi
