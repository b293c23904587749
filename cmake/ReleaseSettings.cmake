# The release settings: the update manifest's address, the version the launcher shows and the
# build date that a manifest's date is compared with. scripts/package.sh and
# scripts/build-windows.sh set them from their --manifest-url, --version and --build-date
# options (scripts/release-options.sh). They are checked here, when the build is configured, and
# written into a generated source file (launcher/release_settings.cpp.in), so no value reaches
# the compiler's command line and none that passes can break the compile.

set(VELLMORA_UPDATE_MANIFEST_URL "" CACHE STRING
  "Address of the update manifest (https, or http to 127.0.0.1, localhost or [::1]); empty turns update checks off")
set(VELLMORA_VERSION "0.2" CACHE STRING "The version the launcher shows")
set(VELLMORA_BUILD_DATE "2026-10-30" CACHE STRING
  "This build's date, YYYY-MM-DD: a manifest dated later offers its release as an update")

function(vellmora_release_setting_error name option value problem)
  message(FATAL_ERROR "The release setting ${name} (${option} of scripts/package.sh and "
    "scripts/build-windows.sh) is \"${value}\": ${problem}")
endfunction()

# Printable ASCII without a double quote or a backslash; `first` is the lowest byte allowed.
function(vellmora_release_text_ok value first out)
  set(ok FALSE)
  if("${value}" MATCHES "^[${first}-~]+$")
    string(FIND "${value}" "\"" quote)
    string(FIND "${value}" "\\" backslash)
    if(quote EQUAL -1 AND backslash EQUAL -1)
      set(ok TRUE)
    endif()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# The address rule of the update client: https to anywhere, or http to this computer itself
# (127.0.0.1, localhost or [::1], with an optional numeric port and no user info); besides, only
# printable ASCII without spaces, double quotes or backslashes.
function(vellmora_check_update_address address)
  if("${address}" STREQUAL "")
    return()
  endif()
  set(rule "give an https:// address (plain http only to 127.0.0.1, localhost or [::1]) of printable ASCII characters without spaces, double quotes or backslashes, or leave it empty for no update checks")
  vellmora_release_text_ok("${address}" "!" text_ok)
  if(NOT text_ok)
    vellmora_release_setting_error(VELLMORA_UPDATE_MANIFEST_URL --manifest-url "${address}" "${rule}")
  endif()
  string(TOLOWER "${address}" lower)
  if(lower MATCHES "^https://." OR lower MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]*)?([/?#].*)?$")
    return()
  endif()
  vellmora_release_setting_error(VELLMORA_UPDATE_MANIFEST_URL --manifest-url "${address}" "${rule}")
endfunction()

function(vellmora_check_version version)
  vellmora_release_text_ok("${version}" " " text_ok)
  string(LENGTH "${version}" length)
  if(NOT text_ok OR length GREATER 32)
    vellmora_release_setting_error(VELLMORA_VERSION --version "${version}"
      "give 1 to 32 printable ASCII characters without double quotes or backslashes (for example 0.3)")
  endif()
endfunction()

# A day of the calendar, written YYYY-MM-DD.
function(vellmora_check_build_date date)
  set(ok FALSE)
  if("${date}" MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day "${CMAKE_MATCH_3}")
    set(days 31)
    if(month EQUAL 4 OR month EQUAL 6 OR month EQUAL 9 OR month EQUAL 11)
      set(days 30)
    elseif(month EQUAL 2)
      set(days 28)
      math(EXPR by4 "${year} % 4")
      math(EXPR by100 "${year} % 100")
      math(EXPR by400 "${year} % 400")
      if((by4 EQUAL 0 AND NOT by100 EQUAL 0) OR by400 EQUAL 0)
        set(days 29)
      endif()
    endif()
    if(month GREATER_EQUAL 1 AND month LESS_EQUAL 12 AND day GREATER_EQUAL 1 AND day LESS_EQUAL days)
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    vellmora_release_setting_error(VELLMORA_BUILD_DATE --build-date "${date}"
      "give a day of the calendar as YYYY-MM-DD (for example 2027-01-04)")
  endif()
endfunction()

vellmora_check_update_address("${VELLMORA_UPDATE_MANIFEST_URL}")
vellmora_check_version("${VELLMORA_VERSION}")
vellmora_check_build_date("${VELLMORA_BUILD_DATE}")

# vellmora_release_settings_source(file address): writes the release settings source for this
# build's version and build date and the given manifest address (the build's own, or the test
# server's for the test game of the update hand-over).
function(vellmora_release_settings_source file address)
  vellmora_check_update_address("${address}")
  set(VELLMORA_UPDATE_MANIFEST_URL "${address}")
  # Written only when its text changes, so a new value rebuilds this one file and the programs
  # that link it, and an unchanged one rebuilds nothing.
  configure_file("${PROJECT_SOURCE_DIR}/launcher/release_settings.cpp.in" "${file}" @ONLY)
endfunction()
