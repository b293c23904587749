#!/usr/bin/env bash
# Builds the release programs and gathers the installed file set into one folder, out/package/
# (or the folder given as the first argument): the setup program together with every file it
# installs (the game program, the music, README.txt and LICENSE.txt), flat and with the
# programs stripped; the install step packs those files into the setup program too. Run the
# setup program from that folder, hand the folder on as it is, or publish the setup program
# alone (it installs what it carries).
#
#   bash scripts/package.sh [--manifest-url URL] [--version V] [--build-date YYYY-MM-DD] [FOLDER]
#
# The three options are the release settings (scripts/release-options.sh); each one left out
# is the default (no update checks, version 0.2, build date 2026-10-30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-options.sh"
release_options package.sh "$@"
package=""
for argument in "${other_arguments[@]}"; do
  case "$argument" in
    -*) echo "package.sh: unknown argument $argument" >&2; exit 2 ;;
    *)
      if [ -n "$package" ]; then
        echo "package.sh: more than one package folder: $package and $argument" >&2
        exit 2
      fi
      package=$argument
      ;;
  esac
done
cd "$root"
package=${package:-$root/out/package}
bash scripts/install-deps.sh --game
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLMORA_TESTS=OFF -DVELLMORA_BENCHMARKS=OFF \
  "${release_cmake_arguments[@]}"
cmake --build build/release -j "$(nproc)"

rm -rf "$package"
cmake --install build/release --prefix "$package" --strip

# The setup program needs its whole set beside it or inside it: check the folder.
missing=0
for name in Vellmora-setup Vellmora music1.mp3 music2.mp3 music3.mp3 README.txt LICENSE.txt; do
  if [ ! -s "$package/$name" ]; then
    echo "package: $name is missing from $package" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1
echo "Package ready in $package:"
ls -l "$package"
