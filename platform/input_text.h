// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_INPUT_TEXT_H_
#define KAV_PLATFORM_INPUT_TEXT_H_

#include <cstddef>
#include <string>

#include "platform/byte_io.h"
#include "text/code_page.h"
#include "text/utf16.h"

namespace platform {

// Reads another source as the programs read a text file under UTF-8 (utf8 true): a
// source that begins with a UTF-16 byte order mark (FF FE: little-endian; FE FF:
// big-endian) is read as the UTF-8 form of its text, the mark becoming EF BB BF (see
// text::Utf16Decoder for what is not UTF-16); any other source, and every source when utf8
// is false, as it stands. Memory stays the same whatever the length of the text.
class Utf16Source : public ByteSource {
 public:
  // The source must outlive this object.
  Utf16Source(ByteSource& source, bool utf8)
      : source_(source), form_(utf8 ? Form::Undecided : Form::Bytes) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  enum class Form { Undecided, Bytes, Utf16 };

  // Reads the first two bytes (in turn, as a pipe gives them) and decides the form.
  std::ptrdiff_t decide();

  ByteSource& source_;
  Form form_;
  text::Utf16Decoder decoder_{false};
  std::string start_;   // bytes read while deciding, not yet served (Bytes)
  std::string raw_;     // UTF-16 bytes as read
  std::string text_;    // their UTF-8 form, served from served_ on
  std::size_t served_ = 0;
  bool ended_ = false;
};

// An input file as the programs read it under code_page: from the open descriptor fd,
// UTF-16 read as its UTF-8 form (Utf16Source), and, when skip_mark, a byte order mark of
// the code page at the start left out (PrefixSkippingSource).
class InputText {
 public:
  InputText(int fd, const text::CodePage& code_page, bool skip_mark)
      : file_(fd),
        utf16_(file_, code_page.unicode),
        text_(utf16_, skip_mark ? code_page.byte_order_mark : std::string_view()) {}
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  ByteSource& source() { return text_; }

 private:
  FdSource file_;
  Utf16Source utf16_;
  PrefixSkippingSource text_;
};

}  // namespace platform

#endif  // KAV_PLATFORM_INPUT_TEXT_H_
