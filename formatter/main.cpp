#include "formatter/command_line.h"
#include "text/code_page.h"
#include "platform/program_arguments.h"
#include "platform/terminal_output.h"

int main(int argc, char** argv) {
  const platform::ProgramArguments args(argc, argv);
  const auto out = platform::open_standard_output(text::code_page_from_environment());
  return kavrile7::run(args.count(), args.values(), *out);
}
