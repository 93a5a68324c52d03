# c_call_test.cmake - crunches a sample file and runs the cc65 C program on it inside sim65
# SPDX-License-Identifier: Zlib
#
# Variables: CRUNCHER, SIM65, PROGRAM (c_call_test.prg), SAMPLE (a text file), SCRATCH (a folder).
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(READ ${SAMPLE} text LIMIT 6000)
file(WRITE ${SCRATCH}/sample "${text}")
execute_process(COMMAND ${CRUNCHER} sample WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE crunched)
if(NOT crunched EQUAL 0)
  message(FATAL_ERROR "cruncher failed on the sample")
endif()
execute_process(COMMAND ${SIM65} ${PROGRAM} sample.pck sample WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE status OUTPUT_VARIABLE printed)
message("${printed}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "c_call_test exited with ${status}")
endif()
