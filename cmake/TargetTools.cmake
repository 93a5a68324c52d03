# TargetTools - finds the tools that the target depacker tests need, one group of tools at a time.
# SPDX-License-Identifier: Zlib
#
#   crunch_find_target_tools(GROUP name [PROGRAMS prog...] [LIBRARIES lib:header...])
#
# sets CRUNCH_<name>_TOOLS_FOUND and CRUNCH_<name>_TOOLS_MISSING (the missing tools by name), and
# CRUNCH_<prog>_PROGRAM, CRUNCH_<lib>_LIBRARY, CRUNCH_<lib>_INCLUDE_DIR for the tools it found.
# With CRUNCH_REQUIRE_TARGET_TOOLS on, a missing tool stops the configuration, so a CI run can
# never skip the target tests silently; it is on by default when the environment sets CI (as
# .ci/run does). Without it the caller adds crunch_add_skipped_test(), and CTest reports the tests
# as skipped with the missing tools named.

if(DEFINED ENV{CI})
  set(require_target_tools_default ON)
else()
  set(require_target_tools_default OFF)
endif()
option(CRUNCH_REQUIRE_TARGET_TOOLS "Fail the configure step when a target assembler or simulator is missing"
       ${require_target_tools_default})

function(crunch_find_target_tools)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "GROUP" "PROGRAMS;LIBRARIES")
  set(missing "")
  foreach(program IN LISTS arg_PROGRAMS)
    string(MAKE_C_IDENTIFIER ${program} id)
    find_program(CRUNCH_${id}_PROGRAM ${program})
    if(NOT CRUNCH_${id}_PROGRAM)
      list(APPEND missing ${program})
    endif()
  endforeach()
  foreach(entry IN LISTS arg_LIBRARIES)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 library)
    list(GET parts 1 header)
    string(MAKE_C_IDENTIFIER ${library} id)
    find_library(CRUNCH_${id}_LIBRARY ${library})
    find_path(CRUNCH_${id}_INCLUDE_DIR ${header})
    if(NOT CRUNCH_${id}_LIBRARY OR NOT CRUNCH_${id}_INCLUDE_DIR)
      list(APPEND missing "lib${library} (${header})")
    endif()
  endforeach()
  list(JOIN missing ", " missing_text)
  if(missing AND CRUNCH_REQUIRE_TARGET_TOOLS)
    message(FATAL_ERROR "CRUNCH_REQUIRE_TARGET_TOOLS is on and the ${arg_GROUP} tools are missing: ${missing_text}")
  endif()
  if(missing)
    message(STATUS "Skipping the ${arg_GROUP} target tests; missing: ${missing_text}")
    set(CRUNCH_${arg_GROUP}_TOOLS_FOUND OFF PARENT_SCOPE)
  else()
    set(CRUNCH_${arg_GROUP}_TOOLS_FOUND ON PARENT_SCOPE)
  endif()
  set(CRUNCH_${arg_GROUP}_TOOLS_MISSING "${missing_text}" PARENT_SCOPE)
endfunction()

# A test that only says which tools are missing; CTest counts it as skipped, not passed.
function(crunch_add_skipped_test name missing_text)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: missing ${missing_text}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: missing")
endfunction()
