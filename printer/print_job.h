// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_PRINT_JOB_H_
#define KAV_PRINTER_PRINT_JOB_H_

#include <cstdio>

#include "printer/options.h"

namespace kavprint {

// The streams of a run.
struct Streams {
  std::FILE* in;   // the listing when none is named
  std::FILE* out;  // the PDF without -o, the usage and version texts
  std::FILE* err;  // messages
};

// Runs kavprint with the command line argv[0..argc-1] and the environment's settings:
// prints the listing to a PDF. Returns the exit status: 0 when the PDF is written
// (characters that no font has included, which are named on err), 1 when the listing
// cannot be read or the PDF cannot be written (no PDF is left at -o's name), 2 for a
// mistake on the command line.
int run(int argc, const char* const* argv, const Environment& environment, const Streams& streams);

}  // namespace kavprint

#endif  // KAV_PRINTER_PRINT_JOB_H_
