// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_DESCRIPTORS_H_
#define KAV_PRINTER_DESCRIPTORS_H_

#include <cstdio>
#include <string>

namespace kavprint {

// Opens /dev/null in the place of a standard descriptor (0, 1, 2) that the run was started
// without, for the use it cannot serve (standard input write-only, the others read-only):
// reading or writing it then fails as a closed descriptor does, and no file that the run
// opens takes its number, where a message or the PDF would go into it.
void reserve_standard_descriptors();

// Makes a write past the file size limit (ulimit -f) fail with EFBIG instead of ending the
// run by SIGXFSZ, so that the run says why it failed and removes its new file.
void ignore_file_size_signal();

// Whether stream writes to a terminal, where a PDF would only garble the screen.
bool is_terminal(std::FILE* stream);

// Whether the streams a and b are one regular file or one pipe: a PDF written to b would
// come back as the listing read from a, or grow the file being read without end. A
// device (/dev/null on both sides) is never one file here.
bool same_file_or_pipe(std::FILE* a, std::FILE* b);

// Whether path (its links followed) names the regular file that stream reads or writes:
// a PDF put at path would replace that file.
bool names_regular_file_of(const std::string& path, std::FILE* stream);

}  // namespace kavprint

#endif  // KAV_PRINTER_DESCRIPTORS_H_
