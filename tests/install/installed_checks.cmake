# installed_checks - what the install and package tests ask of an installed tree.
# SPDX-License-Identifier: Zlib
#
# include()d by install_test.cmake and deb_test.cmake, which set VERSION, COMPILER, BUILD_TYPE,
# FLAGS and CONSUMER_SOURCE.

# Runs a command, fails the test when it fails; its output (stdout and stderr) goes to run_output.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

# The installed cruncher runs and is the version this build makes.
function(check_installed_version cruncher)
  run("${cruncher}" --version)
  if(NOT run_output STREQUAL "cruncher ${VERSION}\n")
    message(FATAL_ERROR "${cruncher} --version printed: ${run_output}")
  endif()
endfunction()

# Another project finds the library under prefix through its CMake package, builds in
# build_dir and round-trips a buffer through it.
function(check_consumer_round_trip prefix build_dir)
  run(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE}" -B "${build_dir}" "-DCMAKE_PREFIX_PATH=${prefix}"
      "-DCMAKE_CXX_COMPILER=${COMPILER}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_CXX_FLAGS=${FLAGS}")
  run(${CMAKE_COMMAND} --build "${build_dir}" --config "${BUILD_TYPE}")
  file(GLOB_RECURSE consumer "${build_dir}/consumer" "${build_dir}/consumer.exe")
  run(${consumer})
  message(STATUS "${run_output}")
  if(NOT run_output STREQUAL "crunch ${VERSION}: round trip ok\n")
    message(FATAL_ERROR "the consumer built against ${prefix} printed: ${run_output}")
  endif()
endfunction()
