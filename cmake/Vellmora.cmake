# Shared build settings and the one-library-per-folder helper.

add_library(vellmora_options INTERFACE)
target_compile_options(vellmora_options INTERFACE -Wall -Wextra -ffp-contract=off -fno-fast-math)
if(VELLMORA_WERROR)
  target_compile_options(vellmora_options INTERFACE -Werror)
endif()
if(VELLMORA_SANITIZE)
  target_compile_options(vellmora_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vellmora_options INTERFACE -fsanitize=address,undefined)
  # The standard library's container checks: an index past a container's end stops the run.
  target_compile_definitions(vellmora_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()
target_include_directories(vellmora_options INTERFACE ${PROJECT_SOURCE_DIR})

# vellmora_library(folder [EXCLUDE file...] [DEPS target...] [INCLUDES dir...])
# Builds every .cpp of the folder into the static library vellmora_<folder>. A folder without
# sources yet is an interface library, so the layout exists before its code does.
function(vellmora_library folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS;INCLUDES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/${folder}/${ex}")
  endforeach()
  set(name vellmora_${folder})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC vellmora_options ${ARG_DEPS})
    if(ARG_INCLUDES)
      target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vellmora_options ${ARG_DEPS})
    if(ARG_INCLUDES)
      target_include_directories(${name} INTERFACE ${ARG_INCLUDES})
    endif()
  endif()
endfunction()

# Windows programs carry the C++ runtime inside (libstdc++, libgcc, winpthread), so the folder
# they ship in needs no DLL beyond the SDL ones.
if(MINGW)
  target_link_options(vellmora_options INTERFACE -static)
endif()

# vellmora_handover_port(system out): the loopback port of the update hand-over test's game
# (tests/CMakeLists.txt). The manifest address is fixed when that game is built, so the port is
# too; it differs between source trees and between the Linux and the Windows build, so that test
# runs of several checkouts on one machine, and the two builds' tests, do not meet. 20000-29999
# lies below the ports the system hands out for outgoing connections.
function(vellmora_handover_port system out)
  string(SHA256 digest "${PROJECT_SOURCE_DIR}|${system}")
  string(SUBSTRING "${digest}" 0 4 hex)
  math(EXPR port "20000 + 0x${hex} % 10000")
  set(${out} ${port} PARENT_SCOPE)
endfunction()
