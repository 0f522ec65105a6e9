#include "platform/terminal_output.h"

#include <utility>

#include "text/sjis_scanner.h"

namespace platform {

TerminalSink::TerminalSink(const text::CodePage& code_page, std::unique_ptr<Transcoder> transcoder)
    : code_page_(code_page), transcoder_(std::move(transcoder)) {}

TerminalSink::~TerminalSink() {
  if (inside_) transcoder_->convert(std::string_view(&held_, 1));
}

bool TerminalSink::write(const char* data, std::size_t n) {
  if (n == 0) return true;
  const bool inside = text::inside_after_text(code_page_, inside_, std::string_view(data, n));
  // The bytes of this write that are converted now: all but a last byte left open.
  const std::size_t now = inside ? n - 1 : n;
  std::string_view bytes(data, now);
  if (inside_) {
    joined_.assign(1, held_);
    joined_.append(data, now);
    bytes = joined_;
  }
  inside_ = inside;
  held_ = data[n - 1];
  if (bytes.empty() || transcoder_->convert(bytes)) return true;
  // After a failed write nothing more reaches the terminal, a held byte included.
  inside_ = false;
  return false;
}

bool TerminalSink::write_argument(const char* data, std::size_t n) {
  if (inside_) {
    inside_ = false;
    if (!transcoder_->convert(std::string_view(&held_, 1))) return false;
  }
  if (n == 0 || transcoder_->write_argument(std::string_view(data, n))) return true;
  return false;
}

}  // namespace platform
