// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstdlib>

#include "printer/descriptors.h"
#include "printer/print_job.h"
#include "text/code_page.h"

// Both calls come before any stream is used. The environment is read once here and passed to run
// as pointers, null for a variable that is unset.
int main(int argc, char** argv) {
  kavprint::reserve_standard_descriptors();
  kavprint::ignore_file_size_signal();
  const kavprint::Environment environment{std::getenv(text::kCodePageVariable),
                                          std::getenv(text::kAmbiguousWidthVariable),
                                          std::getenv("TMPDIR"),
                                          std::getenv(text::kClusterWidthVariable)};
  return kavprint::run(argc, argv, environment, {stdin, stdout, stderr});
}
