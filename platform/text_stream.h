// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_TEXT_STREAM_H_
#define KAV_PLATFORM_TEXT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/byte_io.h"

namespace platform {

// How a stream treats line ends. Text: CR LF reads as LF, a byte 1A ends the input, and
// LF is written as CR LF. Binary: every byte as it stands.
enum class FileMode { Text, Binary };

inline constexpr std::size_t kStreamBufferSize = 64 * 1024;

// Buffered reader over a ByteSource. In text mode CR LF arrives as one LF (also when a
// buffer boundary falls between them), a CR not followed by LF arrives unchanged, and a
// byte 1A ends the input: nothing after it is read from the source.
class ByteReader {
 public:
  explicit ByteReader(ByteSource& source, FileMode mode = FileMode::Text,
                      std::size_t buffer_size = kStreamBufferSize);

  // The next byte (0-255), or -1 at the end of the input or after a read error.
  int get() {
    if (pos_ == end_ && !fill()) return -1;
    return static_cast<unsigned char>(*pos_++);
  }

  // The bytes buffered and not yet taken, refilling first when there are none. Empty only
  // at the end of the input. Taking them is up to the caller, through skip().
  std::string_view peek_chunk() {
    if (pos_ == end_) fill();
    return {pos_, static_cast<std::size_t>(end_ - pos_)};
  }

  // Takes n bytes of the chunk that peek_chunk() returned.
  void skip(std::size_t n) { pos_ += n; }

  // True when the input ended by a read error rather than by its end or a byte 1A.
  bool error() const { return error_; }

  // Reads up to n bytes of the source from offset, as ByteSource::read_at: untranslated,
  // so for binary-mode readers; where the reader goes on is not moved.
  std::ptrdiff_t read_at(std::uint64_t offset, char* buf, std::size_t n) {
    return source_.read_at(offset, buf, n);
  }

 private:
  bool fill();
  std::size_t translate(std::size_t raw_length);

  ByteSource& source_;
  const bool text_;
  const std::size_t capacity_;
  std::unique_ptr<char[]> buf_;
  char* pos_;
  char* end_;
  bool held_cr_ = false;  // a CR ended the last raw read; its partner is not known yet
  bool ended_ = false;
  bool error_ = false;
};

// Buffered writer over a ByteSink. In text mode every LF is written as CR LF; every other
// byte, in both modes, unchanged. After the first failed write nothing more is written and
// failed() stays true.
class ByteWriter {
 public:
  explicit ByteWriter(ByteSink& sink, FileMode mode = FileMode::Text,
                      std::size_t buffer_size = kStreamBufferSize);
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  void put(char c) {
    if (text_ && c == '\n') put_raw('\r');
    put_raw(c);
  }
  void put(unsigned char c) { put(static_cast<char>(c)); }
  void write(std::string_view bytes);
  // Writes c n times.
  void fill(char c, std::size_t n);

  // Room for n bytes that the caller fills in place, for loops that build their output
  // straight in the buffer: returns where they go, counting them as written at once, or
  // null when n is larger than the whole buffer (write() then takes them). The bytes go
  // out as the caller leaves them: no LF is translated, in either mode.
  char* claim(std::size_t n) {
    if (capacity_ - len_ < n) {
      if (n > capacity_) return nullptr;
      drain();
    }
    char* const at = buf_.get() + len_;
    len_ += n;
    return at;
  }

  // Takes back the last n bytes of the last claim() that the caller did not fill.
  void unclaim(std::size_t n) { len_ -= n; }

  // Writes bytes as they stand, in either mode: no LF is translated. Bytes that fill the
  // whole buffer go to the sink without a copy.
  void write_as_is(std::string_view bytes) { write_raw(bytes.data(), bytes.size()); }

  // Writes the bytes of a command-line argument that a message repeats (see
  // ByteSink::write_argument), after everything buffered; LF is translated as by write().
  void write_argument(std::string_view bytes);

  // Hands everything buffered to the sink. Returns false when any write of this writer
  // has failed. The destructor does not flush: the caller decides and sees the result.
  bool flush();
  bool failed() const { return failed_; }
  bool text_mode() const { return text_; }
  std::size_t buffer_size() const { return capacity_; }

 private:
  void put_raw(char c) {
    if (len_ == capacity_) drain();
    buf_[len_++] = c;
  }
  void write_raw(const char* data, std::size_t n);
  void drain();

  ByteSink& sink_;
  const bool text_;
  const std::size_t capacity_;
  std::unique_ptr<char[]> buf_;
  std::size_t len_ = 0;
  bool failed_ = false;
};

}  // namespace platform

#endif  // KAV_PLATFORM_TEXT_STREAM_H_
