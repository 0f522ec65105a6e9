#include "platform/program_arguments.h"

namespace platform {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  take(std::vector<std::string>(argv, argv + argc));
}

}  // namespace platform
