# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the installed files before it packs them into
# the Debian package: the form that Debian's policy asks of them. Manual pages and the
# changelog compressed with gzip -9n (no name, no time inside), the changelog in Debian's
# form; the licence as the copyright file in the machine-readable format; lintian's
# override of a tag that does not apply.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_KAV_DOCDIR})

# Compresses `file` into file.gz in place, as dh_compress does.
function(compress file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed (${status})")
  endif()
endfunction()

file(GLOB pages ${root}/${CPACK_KAV_MANDIR}/man1/*.1)
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${root}/${CPACK_KAV_MANDIR}/man1")
endif()
foreach(page IN LISTS pages)
  compress(${page})
endforeach()

# changelog: CHANGELOG.md as the text of one entry of a Debian changelog, for the
# package's version, at the commit's time, as a native package's changelog must be.
file(READ ${doc}/CHANGELOG.md changes)
string(REGEX REPLACE "\n+$" "" changes "${changes}")
string(REGEX REPLACE "\n([^\n])" "\n  \\1" changes "${changes}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
if(NOT maintainer)
  set(maintainer "${CPACK_PACKAGE_CONTACT}")
endif()
file(WRITE ${doc}/changelog
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  ${changes}\n"
  "\n"
  " -- ${maintainer}  ${date}\n")
file(REMOVE ${doc}/CHANGELOG.md)
compress(${doc}/changelog)

# copyright: the licence's copyright line and text in the format of
# https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/, where the text of
# the MIT licence is named Expat.
file(READ ${doc}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(Permission [^\n].*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: not the MIT licence's copyright line and text")
endif()
set(holder "${CMAKE_MATCH_1}")
# Every line of the text indented by one space, an empty line written as " .".
string(REGEX REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " text "${text}")
file(WRITE ${doc}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${text}\n")
file(REMOVE ${doc}/LICENSE)

# lintian's overrides. Kavzuno7 is built with _FORTIFY_SOURCE like the other programs,
# but the only calls of it that the C library has checked forms of, read and pread, fill
# buffers whose size the compiler cannot see (a stream's buffer, made elsewhere), so that
# the program holds no checked call by which lintian could tell (levels 2 and 3 alike).
file(WRITE ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}
  "# Built with _FORTIFY_SOURCE=2; read and pread fill buffers of a size known only at run\n"
  "# time, so no checked form of a call stands in the program.\n"
  "hardening-no-fortify-functions [usr/bin/Kavzuno7]\n")
