# The release settings that scripts/package.sh and scripts/build-windows.sh take (sourced by both,
# and by the test that builds the game with them):
#
#   --manifest-url URL       the address of the update manifest (VELLMORA_UPDATE_MANIFEST_URL);
#                            without it the game does no update checks
#   --version V              the version the launcher shows (VELLMORA_VERSION; default 0.2)
#   --build-date YYYY-MM-DD  this build's date (VELLMORA_BUILD_DATE; default 2026-10-30): a
#                            manifest dated later offers its release as an update
#
# An option left out sets its setting back to the build's default (cmake/ReleaseSettings.cmake),
# so a build folder never keeps the settings of an earlier run. The values are checked when the
# build is configured.
#
# release_options SCRIPT ARGUMENT...: sets release_cmake_arguments to the cmake arguments of the
# three settings and other_arguments to the arguments that are none of the three options; an
# option without a value ends the script (status 2).
release_options() {
  local script=$1
  shift
  local url="" version="" date="" have_url=0 have_version=0 have_date=0
  other_arguments=()
  while [ "$#" -gt 0 ]; do
    case "$1" in
      --manifest-url | --version | --build-date)
        if [ "$#" -lt 2 ]; then
          echo "$script: $1 needs a value" >&2
          exit 2
        fi
        case "$1" in
          --manifest-url) url=$2 have_url=1 ;;
          --version) version=$2 have_version=1 ;;
          --build-date) date=$2 have_date=1 ;;
        esac
        shift 2
        ;;
      *)
        other_arguments+=("$1")
        shift
        ;;
    esac
  done
  release_cmake_arguments=()
  if [ "$have_url" = 1 ]; then
    release_cmake_arguments+=("-DVELLMORA_UPDATE_MANIFEST_URL=$url")
  else
    release_cmake_arguments+=(-UVELLMORA_UPDATE_MANIFEST_URL)
  fi
  if [ "$have_version" = 1 ]; then
    release_cmake_arguments+=("-DVELLMORA_VERSION=$version")
  else
    release_cmake_arguments+=(-UVELLMORA_VERSION)
  fi
  if [ "$have_date" = 1 ]; then
    release_cmake_arguments+=("-DVELLMORA_BUILD_DATE=$date")
  else
    release_cmake_arguments+=(-UVELLMORA_BUILD_DATE)
  fi
}
