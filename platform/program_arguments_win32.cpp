// SPDX-License-Identifier: MIT
#include <windows.h>
#include <shellapi.h>

#include "platform/native.h"
#include "platform/program_arguments.h"

namespace platform {

ProgramArguments::ProgramArguments(int argc, char** argv, const text::CodePage& code_page) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Only when memory runs out; the runtime's own reading is all there is then.
    take(std::vector<std::string>(argv, argv + argc));
    return;
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(argument_from_wide(wide[i], code_page));
  ::LocalFree(wide);
  take(std::move(arguments));
}

}  // namespace platform
