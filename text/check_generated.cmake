# SPDX-License-Identifier: MIT
# Runs a table generator and compares what it writes with the table in the sources:
#   cmake -DGENERATOR=program [-DARGS=a|b] [-DMISSING=text] -DEXPECTED=file -DOUTPUT=file
#         -P check_generated.cmake
# Fails with a message that begins "skipped:" when an input file named in ARGS is
# missing (MISSING says what provides them; the Debian package unicode-data unless
# given); the test counts that as skipped. An argument that begins with "-" is an
# option, not a file.
if(NOT DEFINED MISSING)
  set(MISSING "Debian package unicode-data")
endif()
string(REPLACE "|" ";" args "${ARGS}")
foreach(input IN LISTS args)
  if(NOT input MATCHES "^-" AND NOT EXISTS "${input}")
    message(FATAL_ERROR "skipped: ${input} is missing (${MISSING})")
  endif()
endforeach()
execute_process(COMMAND "${GENERATOR}" ${args} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${EXPECTED} is not what ${GENERATOR} makes now: run it again")
endif()
