// SPDX-License-Identifier: MIT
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
// file or a pipe; for a terminal that a person reads, the same text in the terminal's own
// encoding:
// - POSIX: under UTF-8 (code page 65001) a terminal gets the bytes as they stand,
//   whatever the locale: the text is UTF-8 already, which a UTF-8 terminal shows as it is
//   (malformed bytes as the terminal shows them, U+FFFD say; the bytes themselves are
//   never changed). Under any other code page, when standard output is a terminal and
//   the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8, the text is written in
//   UTF-8; under any other locale ("C" included) the terminal gets the bytes as they
//   stand.
// - Windows: standard output is a console; the text is written as UTF-16, which the
//   console shows whatever its output code page: from UTF-8 by the system's conversion
//   under code page 65001 (malformed bytes as U+FFFD), from the system's table for the
//   code page under every other.
// The process's own locale is left as it is. Never null.
std::unique_ptr<ByteSink> open_standard_output(const text::CodePage& code_page);

// The platform's part of terminal output: converts bytes of the code page in force to the
// terminal's own encoding and writes them to the terminal.
class Transcoder {
 public:
  virtual ~Transcoder() = default;
  // Converts and writes bytes, which hold whole characters: TerminalSink never hands over
  // a character cut in two (a double-byte character, or a UTF-8 sequence under code page
  // 65001) except the start of one left open at the very end of the output or before an
  // argument. Every byte that does not begin a character of the code page, and such a lone
  // lead byte, shows as U+FFFD; under UTF-8 a malformed or unfinished sequence shows as
  // U+FFFD as the platform's conversion counts them. The bytes after it are converted as
  // usual. Returns false when the write to the terminal fails.
  virtual bool convert(std::string_view bytes) = 0;
  // Writes bytes of a command-line argument as the user typed it. Where the arguments are
  // in the terminal's own encoding already (POSIX: the locale's) they go out as they
  // stand; the default converts them like any other text (Windows, where the programs
  // take their arguments as bytes of the code page, see ProgramArguments).
  virtual bool write_argument(std::string_view bytes) { return convert(bytes); }
};

// A ByteSink that shows its bytes on a terminal through a Transcoder, never cutting a
// character in two. A character that a buffer boundary cuts thus shows as the one
// character it is:
// - Under a double-byte code page, when a write ends with a byte that leaves a character
//   open (the classifier classes it Lead: it waits for a trail byte), that byte is held
//   back and converted together with the bytes of the next write. One byte is all there
//   is to hold: after a lone lead byte the classifier keeps a character open through any
//   run of bytes that are not trail bytes, but each of them only waits in turn for the
//   next byte, and a converter pairs a lead byte with the byte right after it alone.
//   Holding one byte keeps the memory bounded however long such a run is.
// - Under UTF-8 (code page 65001), when a write ends with the start of a well-formed
//   sequence that is not finished yet (a lead byte and fewer continuation bytes than it
//   needs, each one that the sequence allows there), those bytes (one to three) are held
//   back and converted together with the bytes of the next write. Bytes that can finish
//   no sequence (a continuation byte alone, F5, an overlong start) are never held.
// - Under a single-byte code page nothing is held.
class TerminalSink : public ByteSink {
 public:
  // The code page must outlive the sink.
  TerminalSink(const text::CodePage& code_page, std::unique_ptr<Transcoder> transcoder);
  TerminalSink(const TerminalSink&) = delete;
  TerminalSink& operator=(const TerminalSink&) = delete;
  // The end of the output: bytes still held back are converted on their own, so a lone
  // lead byte or an unfinished UTF-8 sequence shows as U+FFFD. The run's exit status is
  // decided by then, so a failure of this last write goes unreported.
  ~TerminalSink() override;

  // Converts the bytes held back from the previous write and this write's bytes, all but
  // those that leave a character open at its end, which are held back (see above).
  // Returns false when the transcoder's write fails; nothing held back is shown after
  // that.
  bool write(const char* data, std::size_t n) override;
  // Shows bytes still held back on their own first (a lone lead byte or an unfinished
  // sequence: U+FFFD), then hands the argument to the transcoder's write_argument.
  bool write_argument(const char* data, std::size_t n) override;

 private:
  const text::CodePage& code_page_;
  std::unique_ptr<Transcoder> transcoder_;
  // The bytes held back, not yet converted: none, the last byte written when it left a
  // double-byte character open, or under UTF-8 the first bytes of an unfinished sequence.
  std::string held_;
  std::string joined_;  // the held bytes and the next write's bytes, converted together
};

}  // namespace platform

#endif  // KAV_PLATFORM_TERMINAL_OUTPUT_H_
