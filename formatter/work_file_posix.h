// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_WORK_FILE_POSIX_H_
#define KAV_FORMATTER_WORK_FILE_POSIX_H_

#include <string>
#include <vector>

#include "platform/byte_io.h"

// How WorkFile::create makes the work file on POSIX systems, with the call that makes a
// file without a name given: tests give one that fails, and so run the named way.
namespace kavrile7::posix_work_file {

// Makes a file without a name in directory, open for reading and writing: a descriptor,
// or -1 with errno set, as open(2) with O_TMPFILE.
using OpenUnnamed = int (*)(const std::string& directory);

// The system's open(2) with O_TMPFILE, mode 0600. Where the system lacks the flag, fails
// with EOPNOTSUPP.
int open_unnamed(const std::string& directory);

// The work file at name, as WorkFile::create describes it: what stands at the name is
// judged against own_files first; then open_unnamed makes the file in the name's
// directory, and when it fails with EOPNOTSUPP (the file system cannot) or EISDIR (a
// kernel that does not know O_TMPFILE opens the directory, which O_RDWR refuses) the file
// is created by name instead, mode 0600, and its name removed at once. Returns the
// descriptor, open for reading and writing, or -1.
int create(const std::string& name, const std::vector<platform::FileIdentity>& own_files,
           OpenUnnamed open_unnamed);

}  // namespace kavrile7::posix_work_file

#endif  // KAV_FORMATTER_WORK_FILE_POSIX_H_
