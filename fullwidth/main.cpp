#include "fullwidth/converter.h"
#include "sjis/byte_io.h"
#include "sjis/program_arguments.h"

int main(int argc, char** argv) {
  const sjis::ProgramArguments args(argc, argv);
  sjis::FdSink standard_output(1);
  return fullwidth::run(args.count(), args.values(), standard_output);
}
