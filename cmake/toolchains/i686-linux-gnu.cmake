# i686-linux-gnu - cross build for 32-bit x86 Linux; an x86-64 kernel runs the programs directly.
# SPDX-License-Identifier: Zlib
#
#   cmake -S . -B build-i686 --toolchain cmake/toolchains/i686-linux-gnu.cmake
#
# Debian: apt-get install g++-i686-linux-gnu. No emulator: the kernel's 32-bit support runs the
# tests at full speed, where qemu-i386 would be slower.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
