# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, so
# std::thread works). VELLMORA_WINDOWS_PREFIX names the folder the cross-built SDL2, FreeType,
# SDL2_ttf and GoogleTest are installed into; only there and in the MinGW sysroot are libraries,
# headers and CMake packages looked for, while programs come from the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELLMORA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(VELLMORA_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VELLMORA_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
