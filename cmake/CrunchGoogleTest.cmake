# CrunchGoogleTest - provides GTest::gtest and GTest::gtest_main for the test programs.
# SPDX-License-Identifier: Zlib
#
# A native build uses the installed GoogleTest (Debian: libgtest-dev). A cross build cannot link
# the host's libraries, so it compiles GoogleTest from its sources for the target, from
# CRUNCH_GTEST_SOURCE_DIR (Debian's googletest package installs them in /usr/src/googletest).
set(CRUNCH_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
elseif(EXISTS ${CRUNCH_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # GoogleTest's own sources are not held to this project's warning flags.
  get_directory_property(crunch_saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${CRUNCH_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${crunch_saved_options}")
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
else()
  message(FATAL_ERROR "A cross build compiles GoogleTest from source: install googletest "
                      "(apt-get install googletest) or set CRUNCH_GTEST_SOURCE_DIR, or configure "
                      "with -DBUILD_TESTING=OFF")
endif()
