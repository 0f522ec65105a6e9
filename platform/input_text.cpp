// SPDX-License-Identifier: MIT
#include "platform/input_text.h"

namespace platform {
namespace {

// UTF-16 bytes read at once; their UTF-8 form takes at most one and a half times as many.
constexpr std::size_t kRawSize = 32 * 1024;

}  // namespace

std::ptrdiff_t Utf16Source::decide() {
  char two[2];
  while (start_.size() < 2) {
    const std::ptrdiff_t got = source_.read(two, 2 - start_.size());
    if (got < 0 && start_.empty()) return got;
    if (got <= 0) break;  // the end, or an error that the next read tells again
    start_.append(two, static_cast<std::size_t>(got));
  }
  form_ = Form::Bytes;
  if (start_ == "\xFF\xFE" || start_ == "\xFE\xFF") {
    form_ = Form::Utf16;
    decoder_ = text::Utf16Decoder(start_[0] == '\xFE');
    decoder_.decode(start_, text_);
    start_.clear();
  }
  return 0;
}

std::ptrdiff_t Utf16Source::read(char* buf, std::size_t n) {
  if (form_ == Form::Undecided) {
    const std::ptrdiff_t failed = decide();
    if (failed < 0) return failed;
  }
  if (form_ == Form::Bytes) {
    if (served_ < start_.size()) return serve_held(start_, served_, buf, n);
    return source_.read(buf, n);
  }
  while (served_ == text_.size() && !ended_) {
    text_.clear();
    served_ = 0;
    raw_.resize(kRawSize);
    const std::ptrdiff_t got = source_.read(raw_.data(), raw_.size());
    if (got < 0) return got;
    if (got == 0) {
      ended_ = true;
      decoder_.finish(text_);
    } else {
      decoder_.decode(std::string_view(raw_.data(), static_cast<std::size_t>(got)), text_);
    }
  }
  return serve_held(text_, served_, buf, n);
}

}  // namespace platform
