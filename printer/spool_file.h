// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_SPOOL_FILE_H_
#define KAV_PRINTER_SPOOL_FILE_H_

#include <cstdio>
#include <string>

namespace kavprint {

// The folder for temporary files: tmpdir, the value of TMPDIR, where it is not empty, else
// the system's own (/tmp).
std::string temporary_directory(const std::string& tmpdir);

// Makes a file in directory that only the run can reach, open for reading and writing,
// and gone once it is closed, whatever way the run ends: a file without a name where the
// file system can make one, else a named one that is removed at once. Returns null, errno
// telling why, when it cannot.
std::FILE* open_spool_file(const std::string& directory);

}  // namespace kavprint

#endif  // KAV_PRINTER_SPOOL_FILE_H_
