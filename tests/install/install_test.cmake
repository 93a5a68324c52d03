# install_test - installs the build into a temporary prefix and builds a project against it.
# SPDX-License-Identifier: Zlib
#
# Installs into a fresh prefix, checks what landed there, then builds and runs a project of its
# own against the installed package.
#
# cmake -DBUILD_DIR=... -DPREFIX=... -DCONSUMER_SOURCE=... -DCONSUMER_BUILD=... -DCOMPILER=...
#       -DBUILD_TYPE=... -DFLAGS=... -DSTATIC=ON|OFF -DVERSION=...
#       -DBINDIR=... -DMANDIR=... -DINCLUDEDIR=... -DDOCDIR=... -P install_test.cmake
# (the last four as GNUInstallDirs gives them to the project, relative to the prefix)
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/installed_checks.cmake)

file(REMOVE_RECURSE "${PREFIX}" "${CONSUMER_BUILD}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --config "${BUILD_TYPE}")

foreach(file
    ${BINDIR}/cruncher
    ${BINDIR}/uncruncher
    ${MANDIR}/man1/cruncher.1
    ${MANDIR}/man1/uncruncher.1
    ${INCLUDEDIR}/crunch/crunch.h
    ${DOCDIR}/LICENSE
    ${DOCDIR}/README.md
    ${DOCDIR}/CHANGELOG.md
    ${DOCDIR}/FORMAT.md)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE package_config "${PREFIX}/*/crunchConfig.cmake")
file(GLOB_RECURSE library "${PREFIX}/*crunch.a" "${PREFIX}/*crunch.so" "${PREFIX}/*crunch.lib")
if(NOT package_config OR NOT library)
  message(FATAL_ERROR "the library or its CMake package is missing under ${PREFIX}")
endif()
# Only the public header: nothing of the library's insides is installed.
file(GLOB_RECURSE headers RELATIVE "${PREFIX}" "${PREFIX}/*.h")
if(NOT headers STREQUAL "${INCLUDEDIR}/crunch/crunch.h")
  message(FATAL_ERROR "installed headers: ${headers}")
endif()

# The installed programs run from the prefix, and are linked as this build says: position-
# independent and dynamic by default (ELF type 3), a plain executable when static (type 2).
check_installed_version("${PREFIX}/${BINDIR}/cruncher")
file(READ "${PREFIX}/${BINDIR}/cruncher" header LIMIT 18 HEX)
if(header MATCHES "^7f454c46")
  string(SUBSTRING "${header}" 32 4 elf_type)
  if(STATIC)
    set(expected_type 0200)
  else()
    set(expected_type 0300)
  endif()
  if(NOT elf_type STREQUAL expected_type)
    message(FATAL_ERROR "cruncher has ELF type ${elf_type}, expected ${expected_type} (STATIC=${STATIC})")
  endif()
endif()

check_consumer_round_trip("${PREFIX}" "${CONSUMER_BUILD}")
file(REMOVE_RECURSE "${PREFIX}" "${CONSUMER_BUILD}")
