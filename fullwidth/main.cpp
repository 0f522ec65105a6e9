#include "fullwidth/converter.h"
#include "sjis/byte_io.h"

int main(int argc, char** argv) {
  sjis::FdSink standard_output(1);
  return fullwidth::run(argc, argv, standard_output);
}
