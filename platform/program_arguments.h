// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_PROGRAM_ARGUMENTS_H_
#define KAV_PLATFORM_PROGRAM_ARGUMENTS_H_

#include <string>
#include <vector>

#include "text/code_page.h"

namespace platform {

// The command-line arguments of a program run as the programs use them: byte strings,
// the program name first. On POSIX they are the bytes of argv as they stand, whatever the
// code page. On Windows they are taken from the command line as Windows holds it (UTF-16),
// whatever the ANSI code page, and made bytes of the code page chosen at start-up: UTF-8
// under code page 65001, so that every argument keeps its text whatever its script;
// code page 932 under every other, on Japanese Windows exactly the bytes typed (a
// character that code page 932 lacks becomes "?"). Paths among them open the file of that
// name through platform::InputFile given the same code page.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv, const text::CodePage& code_page);

  int count() const { return static_cast<int>(pointers_.size()) - 1; }
  // count() arguments and a null pointer, as argv has them.
  const char* const* values() const { return pointers_.data(); }

 private:
  void take(std::vector<std::string> arguments);

  std::vector<std::string> strings_;
  std::vector<const char*> pointers_;
};

}  // namespace platform

#endif  // KAV_PLATFORM_PROGRAM_ARGUMENTS_H_
