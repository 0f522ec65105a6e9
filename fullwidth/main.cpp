#include "fullwidth/converter.h"
#include "sjis/code_page.h"
#include "sjis/program_arguments.h"
#include "sjis/terminal_output.h"

int main(int argc, char** argv) {
  const sjis::ProgramArguments args(argc, argv);
  const auto out = sjis::open_standard_output(sjis::code_page_from_environment());
  return fullwidth::run(args.count(), args.values(), *out);
}
