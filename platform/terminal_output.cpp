// SPDX-License-Identifier: MIT
#include "platform/terminal_output.h"

#include <utility>

#include "text/sjis_scanner.h"
#include "text/utf8.h"

namespace platform {
namespace {

// The number of bytes at the end of bytes that begin a well-formed UTF-8 sequence without
// finishing it: 0 to 3. A sequence can be finished by the bytes that come next only when
// its lead byte wants more bytes than follow it and each one that follows is allowed
// where it stands.
std::size_t unfinished_utf8_tail(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
    const unsigned char b = p[n - k];
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const int length = text::utf8_lead_length(b);
    if (static_cast<std::size_t>(length) <= k) return 0;  // finished, or no lead byte
    return k == 1 || text::utf8_second_byte_allowed(b, p[n - k + 1]) ? k : 0;
  }
  return 0;
}

}  // namespace

TerminalSink::TerminalSink(const text::CodePage& code_page, std::unique_ptr<Transcoder> transcoder)
    : code_page_(code_page), transcoder_(std::move(transcoder)) {}

TerminalSink::~TerminalSink() {
  if (!held_.empty()) transcoder_->convert(held_);
}

bool TerminalSink::write(const char* data, std::size_t n) {
  if (n == 0) return true;
  const std::string_view written(data, n);
  std::string_view bytes = written;
  if (!held_.empty()) {
    joined_.assign(held_);
    joined_.append(written);
    bytes = joined_;
  }
  // The bytes left open at the end: under UTF-8 an unfinished sequence, which may begin
  // among the held bytes; under a double-byte code page the last byte when the classifier,
  // going on from the state after the held byte, leaves a character open.
  const std::size_t hold =
      code_page_.unicode ? unfinished_utf8_tail(bytes)
                         : (text::inside_after_text(code_page_, !held_.empty(), written) ? 1 : 0);
  held_.assign(bytes.substr(bytes.size() - hold));
  bytes.remove_suffix(hold);
  if (bytes.empty() || transcoder_->convert(bytes)) return true;
  // After a failed write nothing more reaches the terminal, held bytes included.
  held_.clear();
  return false;
}

bool TerminalSink::write_argument(const char* data, std::size_t n) {
  if (!held_.empty()) {
    const std::string held = std::move(held_);
    held_.clear();
    if (!transcoder_->convert(held)) return false;
  }
  if (n == 0 || transcoder_->write_argument(std::string_view(data, n))) return true;
  return false;
}

}  // namespace platform
