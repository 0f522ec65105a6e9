#include "fullwidth/converter.h"
#include "text/code_page.h"
#include "text/csv_setting.h"
#include "platform/program_arguments.h"
#include "platform/terminal_output.h"

int main(int argc, char** argv) {
  // The code page is chosen once: it decides the bytes of the arguments (on Windows) and
  // what a terminal is given.
  const text::CodePage& code_page = text::code_page_from_environment();
  const text::CsvSetting csv = text::csv_from_environment();
  const platform::ProgramArguments args(argc, argv, code_page);
  const auto out = platform::open_standard_output(code_page);
  return fullwidth::run(args.count(), args.values(), code_page, *out, csv);
}
