# SPDX-License-Identifier: MIT
# Writes a text file for the Windows zip: UTF-8 with a byte order mark and CR LF line
# ends, which every Notepad opens as it is. With GROFF set, INPUT is a manual page and the
# text is groff's rendering of it for a UTF-8 terminal, without any overstriking (-P-cbou:
# no bold, no underline, no backspaces); otherwise INPUT is copied.
#
#   cmake -DINPUT=man/Kavrile7.1 -DOUTPUT=doc/Kavrile7.txt [-DGROFF=/usr/bin/groff] -P windows-text.cmake
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "windows-text.cmake needs INPUT and OUTPUT")
endif()

if(GROFF)
  execute_process(
    COMMAND ${GROFF} -man -Tutf8 -P-cbou ${INPUT}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff failed on ${INPUT} (${status}): ${errors}")
  endif()
  if(text STREQUAL "")
    message(FATAL_ERROR "groff rendered ${INPUT} as nothing")
  endif()
else()
  file(READ ${INPUT} text)
endif()

string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE ${OUTPUT} "${bom}${text}")
