// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_OUTCOME_H_
#define KAV_PLATFORM_OUTCOME_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "text/cells.h"
#include "text/code_page.h"
#include "platform/text_stream.h"

namespace platform {

// Every way a run of either program ends. Usage is the -1 of the command line, which a
// POSIX shell shows as 255.
enum class ExitStatus : int { Success = 0, Failure = 1, Usage = 255 };

// Why a phase stopped the run: the message to print (code page 932 bytes, LF line ends;
// empty for the failures that print nothing) and the exit status. A message that repeats
// a command-line argument begins with it: its first argument_length bytes are the
// argument as typed, which a terminal shows as it stands (see write_failure).
struct Failure {
  std::string message;
  ExitStatus status = ExitStatus::Failure;
  std::size_t argument_length = 0;
};

// Writes the failure's message to out: the argument it begins with as typed, the rest as
// the program's own text in the code page (see text::own_text).
inline void write_failure(ByteWriter& out, const Failure& failure, const text::CodePage& code_page) {
  const std::string_view message = failure.message;
  const std::size_t argument = std::min(failure.argument_length, message.size());
  out.write_argument(message.substr(0, argument));
  out.write(text::own_text(code_page, message.substr(argument)));
}

// The result of a phase: a value, or the failure that ends the run. Only the top of a
// program prints the message and picks the exit status.
template <typename T>
class Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}            // NOLINT(google-explicit-constructor)
  Outcome(Failure failure) : state_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const Failure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace platform

#endif  // KAV_PLATFORM_OUTCOME_H_
