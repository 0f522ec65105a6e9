// SPDX-License-Identifier: MIT
#include "formatter/command_line.h"
#include "platform/environment.h"
#include "platform/program_arguments.h"
#include "platform/terminal_output.h"

int main(int argc, char** argv) {
  // The code page is chosen once: it decides the bytes of the arguments (on Windows) and
  // what a terminal is given. A setting that names none gives code page 932 for them, and
  // the run tells the user. The CSV reading is read at the same time, as its own setting.
  const text::CodePageSetting setting = platform::code_page_from_environment();
  const text::CsvSetting csv = platform::csv_from_environment();
  const platform::ProgramArguments args(argc, argv, *setting.code_page);
  const auto out = platform::open_standard_output(*setting.code_page);
  return kavrile7::run(args.count(), args.values(), setting, *out, csv);
}
