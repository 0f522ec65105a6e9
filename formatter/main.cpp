#include "formatter/command_line.h"
#include "sjis/code_page.h"
#include "sjis/terminal_output.h"

int main(int argc, char** argv) {
  const auto out = sjis::open_standard_output(sjis::code_page_from_environment());
  return kavrile7::run(argc, argv, *out);
}
