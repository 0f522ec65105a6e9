// SPDX-License-Identifier: MIT
#include "platform/terminal_output.h"

#include <windows.h>

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/native.h"
#include "text/sjis_scanner.h"

namespace platform {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// UTF-16 units handed to one WriteConsoleW call: the console takes a limited amount at
// once.
constexpr std::size_t kConsoleSlice = 8192;

// Runs up to this long are converted by one MultiByteToWideChar call; its lengths are
// ints. The writer's buffers are far shorter.
constexpr std::size_t kLongestWholeRun = INT_MAX / 4;

// Converts code page bytes to UTF-16 with the system's own table for the code page (its
// UTF-8 conversion under code page 65001) and writes them to the console, so that the
// text shows whatever the console's output code page.
class ConsoleTranscoder : public Transcoder {
 public:
  ConsoleTranscoder(const text::CodePage& code_page, HANDLE console)
      : code_page_(code_page), console_(console) {}

  bool convert(std::string_view bytes) override {
    text_.clear();
    if (code_page_.unicode) {
      // The system's conversion shows every malformed byte as U+FFFD and goes on.
      text_ = wide_from_utf8(bytes);
    } else if (!convert_whole(bytes)) {
      convert_each(bytes);
    }
    return write_console();
  }

 private:
  // Converts the bytes in one call. Returns false, text_ left empty, when any byte cannot
  // be converted (or the run is too long for one call).
  bool convert_whole(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (bytes.size() > kLongestWholeRun) return false;
    const UINT number = static_cast<UINT>(code_page_.number);
    const int length = static_cast<int>(bytes.size());
    const int units =
        ::MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (units <= 0) return false;
    text_.resize(static_cast<std::size_t>(units));
    if (::MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data(), length, text_.data(),
                              units) != units) {
      text_.clear();
      return false;
    }
    return true;
  }

  // Converts the bytes one character at a time, as the code page's classifier splits them
  // (a lead byte and its trail byte together, any other byte alone). A character that
  // cannot be converted shows as U+FFFD and the conversion goes on after its first byte,
  // as it does on POSIX systems.
  void convert_each(std::string_view bytes) {
    const UINT number = static_cast<UINT>(code_page_.number);
    std::size_t i = 0;
    while (i < bytes.size()) {
      const bool pair = i + 1 < bytes.size() &&
                        text::is_whole_character(code_page_, static_cast<unsigned char>(bytes[i]),
                                           static_cast<unsigned char>(bytes[i + 1]));
      const int length = pair ? 2 : 1;
      wchar_t units[2];
      const int got =
          ::MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data() + i, length, units, 2);
      if (got > 0) {
        text_.append(units, static_cast<std::size_t>(got));
        i += static_cast<std::size_t>(length);
      } else {
        text_.push_back(kReplacement);
        ++i;
      }
    }
  }

  // Writes text_ to the console, in slices that never part a surrogate pair.
  bool write_console() {
    std::size_t done = 0;
    while (done < text_.size()) {
      std::size_t slice = text_.size() - done;
      if (slice > kConsoleSlice) {
        slice = kConsoleSlice;
        const wchar_t last = text_[done + slice - 1];
        if (last >= 0xD800 && last <= 0xDBFF) --slice;
      }
      DWORD written = 0;
      if (!::WriteConsoleW(console_, text_.data() + done, static_cast<DWORD>(slice), &written,
                           nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

  const text::CodePage& code_page_;
  HANDLE console_;
  std::wstring text_;
};

// Standard output's console, or null when standard output is anything else (a file, a
// pipe, a device, or closed).
HANDLE standard_output_console() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

std::unique_ptr<ByteSink> open_standard_output(const text::CodePage& code_page) {
  const HANDLE console = standard_output_console();
  if (console != nullptr && ::IsValidCodePage(static_cast<UINT>(code_page.number))) {
    return std::make_unique<TerminalSink>(code_page,
                                          std::make_unique<ConsoleTranscoder>(code_page, console));
  }
  return std::make_unique<FdSink>(1);
}

}  // namespace platform
