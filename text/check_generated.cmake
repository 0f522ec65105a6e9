# SPDX-License-Identifier: MIT
# Runs a table generator and compares what it writes with the table in the sources:
#   cmake -DGENERATOR=program [-DOPTION=--option] [-DARGS=a|b] -DEXPECTED=file -DOUTPUT=file
#         -P check_generated.cmake
# Fails with a message that begins "skipped:" when an input file named in ARGS is
# missing; the test counts that as skipped.
string(REPLACE "|" ";" args "${ARGS}")
foreach(input IN LISTS args)
  if(NOT EXISTS "${input}")
    message(FATAL_ERROR "skipped: ${input} is missing (Debian package unicode-data)")
  endif()
endforeach()
execute_process(COMMAND "${GENERATOR}" ${OPTION} ${args} OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${EXPECTED} is not what ${GENERATOR} makes now: run it again")
endif()
