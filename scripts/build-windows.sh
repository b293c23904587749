#!/usr/bin/env bash
# Builds the 64-bit Windows programs on Debian and writes the Windows package, out/windows/:
# the setup program with the file set it installs ("Vellmora.exe", "SDL2.dll", "SDL2_ttf.dll",
# the three music files, "README.txt", "LICENSE.txt"), and nothing else.
#
# Sets up what is missing (scripts/install-deps.sh: the MinGW-w64 cross compiler and Wine through
# apt, the minimp3 header), and SDL2, FreeType and SDL2_ttf cross-built from Debian's own
# source packages of the versions the Linux build uses (apt's source download checks them):
# shared for the game, which ships "SDL2.dll" and "SDL2_ttf.dll", and static for the setup
# program, which must start with nothing beside it. The setup program in the package carries
# the eight files inside itself (packed by the install step), so it also installs alone.
# The source index goes into a private apt state below third_party/windows/, so the machine's
# apt configuration stays as it is. The built libraries are kept in third_party/windows/prefix/
# and are rebuilt only when a version changes.
#
#   bash scripts/build-windows.sh           the package
#   bash scripts/build-windows.sh --tests   also the Windows unit tests (build/windows/tests/)
#
# and the release settings (scripts/release-options.sh), each one left out the default (no
# update checks, version 0.2, build date 2026-10-30):
#   --manifest-url URL  --version V  --build-date YYYY-MM-DD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/release-options.sh
release_options build-windows.sh "$@"

with_tests=OFF
for argument in "${other_arguments[@]}"; do
  case "$argument" in
    --tests) with_tests=ON ;;
    *) echo "build-windows.sh: unknown argument $argument" >&2; exit 2 ;;
  esac
done

# The whole set-up: the Linux build's (cmake, ninja, the -dev packages whose versions are
# matched, the minimp3 header) with the cross compiler, Wine and dpkg-source.
bash scripts/install-deps.sh

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
work="$root/third_party/windows"
prefix="$work/prefix"

# The libraries at the versions of the Linux build's development packages.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
sdl_version=$(source_version libsdl2-dev)
freetype_version=$(source_version libfreetype-dev)
ttf_version=$(source_version libsdl2-ttf-dev)
gtest_version=$(source_version libgtest-dev)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
wanted="sdl2 $sdl_version (shared, static); freetype $freetype_version (static); sdl2-ttf $ttf_version (shared, static); googletest $gtest_version; g++ $compiler_version"
stamp="$prefix/built-libraries.txt"

if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  echo "== Cross-building the libraries ($wanted)"
  started=$SECONDS
  rm -rf "$prefix" "$work/build"
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/sources"
  # The archive the machine's own apt takes this release's binary packages from, with Debian's
  # archive key, as a source entry.
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  archive=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' |
    awk -v release="$codename" '$2 == release { print $1; exit }')
  if [ -z "$archive" ]; then
    echo "build-windows.sh: apt has no archive for $codename to take the library sources from" >&2
    exit 1
  fi
  printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' "$archive" "$codename" \
    >"$work/apt/sources.list"
  apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o "APT::Sandbox::User=root")
  apt-get "${apt_options[@]}" update -q
  rm -rf "$work/sources"
  mkdir -p "$work/sources"
  (cd "$work/sources" && apt-get "${apt_options[@]}" source --download-only \
    "libsdl2=$sdl_version" "freetype=$freetype_version" "libsdl2-ttf=$ttf_version")
  # Each unpacked (with Debian's patches) into a folder named after its source package.
  for package in libsdl2 freetype libsdl2-ttf; do
    dsc=$(find "$work/sources" -maxdepth 1 -name "${package}_*.dsc" | head -n 1)
    (cd "$work/sources" && dpkg-source --no-check -x "$(basename "$dsc")" "$package" >/dev/null)
  done

  cross=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_TOOLCHAIN_FILE=$toolchain"
    "-DVELLMORA_WINDOWS_PREFIX=$prefix" "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix"
    -DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc)
  build_library() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$work/build/$name" "${cross[@]}" "$@" >/dev/null
    cmake --build "$work/build/$name" -j "$jobs" >/dev/null
    cmake --install "$work/build/$name" >/dev/null
  }
  build_library sdl2 "$work/sources/libsdl2" -DSDL_TEST=OFF
  build_library freetype "$work/sources/freetype" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  build_library sdl2-ttf "$work/sources/libsdl2-ttf" -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  # The same again as a static library (SDL2_ttf::SDL2_ttf-static, on SDL2::SDL2-static and the
  # static FreeType) for the setup program.
  build_library sdl2-ttf-static "$work/sources/libsdl2-ttf" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  # GoogleTest from the source Debian's libgtest-dev ships, for the Windows unit tests.
  build_library googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_force_shared_crt=ON
  printf '%s' "$wanted" >"$stamp"
  echo "== Libraries built in $((SECONDS - started)) s"
else
  echo "== Libraries up to date in $prefix"
fi

echo "== Cross-building the programs"
started=$SECONDS
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
  "-DVELLMORA_WINDOWS_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" -DVELLMORA_WERROR=ON \
  -DVELLMORA_TESTS="$with_tests" -DVELLMORA_BENCHMARKS=OFF -DVELLMORA_GL_TESTS=OFF \
  "-DVELLMORA_MINIMP3_DIR=$root/third_party/minimp3" "${release_cmake_arguments[@]}" >/dev/null
cmake --build build/windows -j "$jobs"
echo "== Programs built in $((SECONDS - started)) s"

package="$root/out/windows"
rm -rf "$package"
cmake --install build/windows --prefix "$package" --strip >/dev/null

expected=(Vellmora.exe SDL2.dll SDL2_ttf.dll music1.mp3 music2.mp3 music3.mp3 README.txt LICENSE.txt
  Vellmora-setup.exe)
have=$(cd "$package" && find . -mindepth 1 -printf '%P\n' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$have" != "$want" ]; then
  echo "build-windows.sh: $package does not hold exactly the package's files:" >&2
  diff <(echo "$want") <(echo "$have") >&2 || true
  exit 1
fi
# Everything the programs need is in the folder or part of Windows itself.
imports() { x86_64-w64-mingw32-objdump -p "$package/$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }
for program in Vellmora.exe Vellmora-setup.exe SDL2.dll SDL2_ttf.dll; do
  if imports "$program" | grep -iE '^(libstdc|libgcc|libwinpthread|libfreetype)'; then
    echo "build-windows.sh: $program needs a runtime library that is not in the package" >&2
    exit 1
  fi
done
# The setup program starts with nothing beside it: no SDL library either. The game keeps its two.
if imports Vellmora-setup.exe | grep -iE '^(SDL2|SDL2_ttf)\.dll$'; then
  echo "build-windows.sh: Vellmora-setup.exe needs an SDL library beside it" >&2
  exit 1
fi
for library in SDL2.dll SDL2_ttf.dll; do
  if ! imports Vellmora.exe | grep -qix "$library"; then
    echo "build-windows.sh: Vellmora.exe no longer takes $library from the package" >&2
    exit 1
  fi
done
echo "Windows package ready in $package:"
ls -l "$package"
