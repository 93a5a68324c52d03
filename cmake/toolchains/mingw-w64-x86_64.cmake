# mingw-w64-x86_64 - cross build for 64-bit Windows with MinGW-w64; tests run under Wine.
# SPDX-License-Identifier: Zlib
#
#   cmake -S . -B build-mingw --toolchain cmake/toolchains/mingw-w64-x86_64.cmake
#
# Debian: apt-get install g++-mingw-w64-x86-64 wine wine64. The Wine prefix lives in the build
# folder so that a build never touches the user's own one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model gives the full <thread> and <mutex> that GoogleTest may use.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libstdc++, libgcc, winpthread) is linked in, so that the .exe files run
# anywhere on their own, the zip package and Wine included.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs each test program; CTest and GoogleTest's test discovery both use this.
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDLLOVERRIDES=mscoree,mshtml= /usr/bin/wine)
