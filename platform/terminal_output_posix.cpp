// SPDX-License-Identifier: MIT
#include "platform/terminal_output_posix.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
namespace {

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Converted text is collected in a buffer of this size and written when it is full.
constexpr std::size_t kBufferSize = 64 * 1024;

// Converts with iconv(3) into a buffer of UTF-8, written to the terminal whenever it is
// full and at the end of every run of bytes.
class IconvTranscoder : public Transcoder {
 public:
  IconvTranscoder(iconv_t descriptor, ByteSink& terminal)
      : descriptor_(descriptor), terminal_(terminal), buffer_(kBufferSize, '\0') {}
  IconvTranscoder(const IconvTranscoder&) = delete;
  IconvTranscoder& operator=(const IconvTranscoder&) = delete;
  ~IconvTranscoder() override { ::iconv_close(descriptor_); }

  bool convert(std::string_view bytes) override {
    // iconv(3) takes the input as char** without writing through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* out = buffer_.data();
    std::size_t out_left = buffer_.size();
    while (in_left > 0) {
      if (::iconv(descriptor_, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1)) {
        break;
      }
      const int error = errno;
      if (error == E2BIG || out_left < kReplacement.size()) {
        if (!terminal_.write(buffer_.data(), static_cast<std::size_t>(out - buffer_.data()))) {
          return false;
        }
        out = buffer_.data();
        out_left = buffer_.size();
      }
      if (error != E2BIG) {
        // EILSEQ: a byte that begins no character of the code page. EINVAL: a lead byte
        // at the end with nothing after it. Either shows as U+FFFD, and the conversion
        // goes on after that one byte.
        out += kReplacement.copy(out, kReplacement.size());
        out_left -= kReplacement.size();
        ++in;
        --in_left;
      }
    }
    return terminal_.write(buffer_.data(), static_cast<std::size_t>(out - buffer_.data()));
  }

  // The arguments came in the locale's encoding, the terminal's own: nothing to convert.
  // Every convert() has written out its buffer, so nothing is waiting before them.
  bool write_argument(std::string_view bytes) override {
    return terminal_.write(bytes.data(), bytes.size());
  }

 private:
  iconv_t descriptor_;
  ByteSink& terminal_;
  std::string buffer_;
};

// Whether the character set of the locale that the environment chooses for LC_CTYPE
// (LC_ALL, LC_CTYPE, LANG) is UTF-8. The locale is only looked at: the process's own
// stays "C", so nothing else of the run changes.
bool environment_locale_is_utf8() {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;  // a locale that is not installed
  const char* codeset = ::nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset != nullptr &&
                    (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
  ::freelocale(locale);
  return utf8;
}

// The conversion from the code page to UTF-8; (iconv_t)-1 when the C library has none,
// and under UTF-8 itself, which needs none.
iconv_t open_conversion(const text::CodePage& code_page) {
  if (code_page.unicode) return reinterpret_cast<iconv_t>(-1);
  const std::string name = "CP" + std::to_string(code_page.number);
  return ::iconv_open("UTF-8", name.c_str());
}

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// Standard output shown on a UTF-8 terminal: the terminal sink and the descriptor that
// its text goes to.
class Utf8Terminal : public ByteSink {
 public:
  // Takes over the descriptor of an open conversion.
  Utf8Terminal(const text::CodePage& code_page, iconv_t descriptor)
      : sink_(code_page, std::make_unique<IconvTranscoder>(descriptor, terminal_)) {}

  bool write(const char* data, std::size_t n) override { return sink_.write(data, n); }
  bool write_argument(const char* data, std::size_t n) override {
    return sink_.write_argument(data, n);
  }

 private:
  // Declared first, so made before the sink and gone after it: the sink's destructor
  // still writes to it.
  FdSink terminal_{1};
  TerminalSink sink_;
};

}  // namespace

std::unique_ptr<Transcoder> utf8_transcoder(const text::CodePage& code_page, ByteSink& terminal) {
  const iconv_t descriptor = open_conversion(code_page);
  if (descriptor == kNoConversion) return nullptr;
  return std::make_unique<IconvTranscoder>(descriptor, terminal);
}

std::unique_ptr<ByteSink> open_standard_output(const text::CodePage& code_page) {
  // UTF-8 text is the UTF-8 terminal's own: its bytes go out as they stand, malformed ones
  // included, which the terminal shows as it does. A terminal of any other locale gets
  // the bytes as they stand as well.
  if (code_page.unicode) return std::make_unique<FdSink>(1);
  if (::isatty(1) == 1 && environment_locale_is_utf8()) {
    const iconv_t descriptor = open_conversion(code_page);
    if (descriptor != kNoConversion) return std::make_unique<Utf8Terminal>(code_page, descriptor);
  }
  return std::make_unique<FdSink>(1);
}

}  // namespace platform
