# deb_test - makes the .deb, unpacks it into a temporary root and uses everything from there.
# SPDX-License-Identifier: Zlib
#
# cmake -DBUILD_DIR=... -DWORK=... -DCPACK=... -DDPKG_DEB=... -DDPKG_SHLIBDEPS=...
#       -DCONSUMER_SOURCE=... -DCOMPILER=... -DBUILD_TYPE=... -DFLAGS=... -DSTATIC=ON|OFF
#       -DVERSION=... -DLIBDIR=... -P deb_test.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/../install/installed_checks.cmake)

if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message(STATUS "package test skipped: dpkg-deb and dpkg-shlibdeps are needed (apt-get install dpkg-dev)")
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/packages" "${WORK}/root" "${WORK}/files")
run(${CPACK} -G DEB -C "${BUILD_TYPE}" -B "${WORK}/packages" --config "${BUILD_DIR}/CPackConfig.cmake")
file(GLOB deb "${WORK}/packages/crunch_${VERSION}*.deb")
list(LENGTH deb debs)
if(NOT debs EQUAL 1)
  message(FATAL_ERROR "expected one crunch_${VERSION}*.deb in ${WORK}/packages, found: ${deb}")
endif()

# Dependencies: what the programs link dynamically, and nothing for static programs.
run(${DPKG_DEB} --field "${deb}" Package Version Depends)
message(STATUS "${run_output}")
if(NOT run_output MATCHES "Package: crunch\n" OR NOT run_output MATCHES "Version: ${VERSION}\n")
  message(FATAL_ERROR "package fields: ${run_output}")
endif()
if(STATIC)
  if(run_output MATCHES "Depends:")
    message(FATAL_ERROR "statically linked programs need no packages, yet: ${run_output}")
  endif()
else()
  foreach(library libc6 libstdc\\+\\+6 libgcc-s1)
    if(NOT run_output MATCHES "Depends:[^\n]*${library}")
      message(FATAL_ERROR "the programs link ${library}, which Depends does not name: ${run_output}")
    endif()
  endforeach()
endif()

run(${DPKG_DEB} -x "${deb}" "${WORK}/root")
set(usr "${WORK}/root/usr")
foreach(file
    bin/cruncher
    bin/uncruncher
    share/man/man1/cruncher.1
    share/man/man1/uncruncher.1
    include/crunch/crunch.h
    share/doc/crunch/README.md
    share/doc/crunch/CHANGELOG.md
    share/doc/crunch/FORMAT.md
    share/doc/crunch/LICENSE)
  if(NOT EXISTS "${usr}/${file}")
    message(FATAL_ERROR "not in the package: /usr/${file}")
  endif()
endforeach()
if(NOT EXISTS "${usr}/${LIBDIR}/libcrunch.a" OR NOT EXISTS "${usr}/${LIBDIR}/cmake/crunch/crunchConfig.cmake")
  message(FATAL_ERROR "the library or its CMake package is not in /usr/${LIBDIR}")
endif()

# The unpacked programs crunch a file and expand it again, byte for byte.
check_installed_version("${usr}/bin/cruncher")
file(COPY "${CONSUMER_SOURCE}/main.cpp" DESTINATION "${WORK}/files")
execute_process(COMMAND "${usr}/bin/cruncher" main.cpp WORKING_DIRECTORY "${WORK}/files" RESULT_VARIABLE status
                OUTPUT_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output MATCHES "^Crunching main.cpp\\.\\.\\.\n")
  message(FATAL_ERROR "the packaged cruncher failed (${status}): ${output}")
endif()
execute_process(COMMAND "${usr}/bin/uncruncher" main.cpp.pck expanded WORKING_DIRECTORY "${WORK}/files"
                RESULT_VARIABLE status OUTPUT_VARIABLE output)
file(READ "${WORK}/files/main.cpp" original HEX)
file(READ "${WORK}/files/expanded" expanded HEX)
if(NOT status EQUAL 0 OR NOT original STREQUAL expanded)
  message(FATAL_ERROR "the packaged uncruncher did not give back the file (${status}): ${output}")
endif()

# Another project finds the library in the unpacked root through its CMake package.
check_consumer_round_trip("${usr}" "${WORK}/consumer")
file(REMOVE_RECURSE "${WORK}")
