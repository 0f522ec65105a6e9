/*
 * On POSIX, copies the argc strings of argv byte for byte and hands them to take.
 */
#include "sjis/program_arguments.h"

namespace sjis {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  take(std::vector<std::string>(argv, argv + argc));
}

}  // namespace sjis
