# spdx_check - every source file of the tree names its licence in an SPDX line near its top.
# SPDX-License-Identifier: Zlib
#
# cmake -DSOURCE_DIR=... -P spdx_check.cmake
# A source file is C or C++ (.c .cc .cpp .h .hpp), assembly (.asm .s .z80 .a65), CMake
# (CMakeLists.txt, .cmake, .cmake.in), a script (.sh .py, or a file that starts with #!). The line
# "SPDX-License-Identifier: Zlib", in the file's own comment syntax, must stand in its first five
# lines: after the "name - purpose" line, or first where a file has none. The files are the ones
# git knows (tracked, or new and not ignored); outside a git checkout, every file but build trees.
cmake_minimum_required(VERSION 3.20)

find_package(Git QUIET)
set(files "")
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" ls-files --cached --others --exclude-standard
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(status EQUAL 0)
    string(REPLACE "\n" ";" files "${listed}")
  endif()
endif()
if(NOT files)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  list(FILTER files EXCLUDE REGEX "^(build[^/]*|\\.git)/")
endif()
# Data: golden files, fuzz inputs, crafted streams.
list(FILTER files EXCLUDE REGEX "^tests/(data|fuzz/corpus|fuzz/reproducers)/")

set(missing "")
set(checked 0)
foreach(file IN LISTS files)
  if(NOT EXISTS "${SOURCE_DIR}/${file}" OR IS_DIRECTORY "${SOURCE_DIR}/${file}")
    continue()
  endif()
  get_filename_component(name "${file}" NAME)
  set(source FALSE)
  if(name MATCHES "\\.(c|cc|cpp|h|hpp|asm|s|z80|a65|cmake|sh|py)$" OR name MATCHES "\\.cmake\\.in$"
     OR name STREQUAL "CMakeLists.txt")
    set(source TRUE)
  elseif(NOT name MATCHES "\\.")
    file(READ "${SOURCE_DIR}/${file}" start LIMIT 2)
    if(start STREQUAL "#!")
      set(source TRUE)
    endif()
  endif()
  if(NOT source)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${SOURCE_DIR}/${file}" head LIMIT_COUNT 5)
  if(NOT head MATCHES "SPDX-License-Identifier: Zlib")
    list(APPEND missing "${file}")
  endif()
endforeach()

if(missing)
  list(JOIN missing "\n  " listing)
  message(FATAL_ERROR "These source files lack the line 'SPDX-License-Identifier: Zlib' (as a comment, "
                      "in their first five lines, after the name line):\n  ${listing}")
endif()
message(STATUS "${checked} source files name their licence")
