#ifndef KAV_PLATFORM_TERMINAL_OUTPUT_H_
#define KAV_PLATFORM_TERMINAL_OUTPUT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/byte_io.h"
#include "text/code_page.h"

namespace platform {

// Standard output of a program run, chosen once at start-up: the bytes as they stand for a
// file or a pipe; for a terminal that a person reads, the same text converted to the
// terminal's own encoding:
// - POSIX: standard output is a terminal and the locale's character set (LC_ALL,
//   LC_CTYPE, LANG) is UTF-8; the text is written in UTF-8. Under any other locale ("C"
//   included) the terminal gets the bytes as they stand.
// - Windows: standard output is a console; the text is written as UTF-16, which the
//   console shows whatever its output code page.
// The process's own locale is left as it is. Never null.
std::unique_ptr<ByteSink> open_standard_output(const text::CodePage& code_page);

// The platform's part of terminal output: converts bytes of the code page in force to the
// terminal's own encoding and writes them to the terminal.
class Transcoder {
 public:
  virtual ~Transcoder() = default;
  // Converts and writes bytes, which hold whole characters: TerminalSink never hands over
  // a double-byte character cut in two, except a lead byte left open at the very end of
  // the output. Every byte that does not begin a character of the code page, and such a
  // lone lead byte, shows as U+FFFD; the bytes after it are converted as usual. Returns
  // false when the write to the terminal fails.
  virtual bool convert(std::string_view bytes) = 0;
  // Writes bytes of a command-line argument as the user typed it. Where the arguments are
  // in the terminal's own encoding already (POSIX: the locale's) they go out as they
  // stand; the default converts them like any other text (Windows, where the programs
  // take their arguments as code page bytes).
  virtual bool write_argument(std::string_view bytes) { return convert(bytes); }
};

// A ByteSink that shows its bytes on a terminal through a Transcoder, never cutting a
// double-byte character in two: when a write ends with a byte that leaves a character
// open (the classifier classes it Lead: it waits for a trail byte), that byte is held
// back and converted together with the bytes of the next write. A character that a
// buffer boundary cuts thus shows as the one character it is.
//
// One byte is all there is to hold: after a lone lead byte the classifier keeps a
// character open through any run of bytes that are not trail bytes, but each of them
// only waits in turn for the next byte, and a converter pairs a lead byte with the byte
// right after it alone. Holding one byte keeps the memory bounded however long such a
// run is.
class TerminalSink : public ByteSink {
 public:
  // The code page must outlive the sink.
  TerminalSink(const text::CodePage& code_page, std::unique_ptr<Transcoder> transcoder);
  TerminalSink(const TerminalSink&) = delete;
  TerminalSink& operator=(const TerminalSink&) = delete;
  // The end of the output: a byte still held back is converted on its own, so a lone lead
  // byte shows as U+FFFD. The run's exit status is decided by then, so a failure of this
  // last write goes unreported.
  ~TerminalSink() override;

  // Converts every byte up to the last one that leaves no character open, together with a
  // byte held back from the previous write; holds back the last byte when it leaves one
  // open. Returns false when the transcoder's write fails; nothing held back is shown
  // after that.
  bool write(const char* data, std::size_t n) override;
  // Shows a byte still held back on its own first (a lone lead byte: U+FFFD), then hands
  // the argument to the transcoder's write_argument.
  bool write_argument(const char* data, std::size_t n) override;

 private:
  const text::CodePage& code_page_;
  std::unique_ptr<Transcoder> transcoder_;
  bool inside_ = false;  // the last byte written opened (or kept open) a character
  char held_ = 0;        // that last byte, not yet converted; valid when inside_
  std::string joined_;   // the held byte and the next write's bytes, converted together
};

}  // namespace platform

#endif  // KAV_PLATFORM_TERMINAL_OUTPUT_H_
