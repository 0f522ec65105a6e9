# SPDX-License-Identifier: MIT
# Read by cpack before it installs and packs the files (CPACK_PROJECT_CONFIG_FILE): every
# package takes the time of the commit it is built from as SOURCE_DATE_EPOCH, which the
# strip of the Windows programs writes into their headers and cpack's DEB and ZIP
# generators stamp on every entry, so that two builds of one commit give the same
# package. A SOURCE_DATE_EPOCH already set wins; without git or a checkout the package
# takes the current time, as cpack does by default. A zip holds its times as local times
# too, taken here in UTC whatever the builder's time zone.
set(ENV{TZ} UTC)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_KAV_GIT)
  execute_process(
    COMMAND ${CPACK_KAV_GIT} -C ${CPACK_KAV_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status
    ERROR_QUIET)
  if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(STATUS "No commit time from git: the package's files take the current time")
  endif()
endif()
