// SPDX-License-Identifier: MIT
#include "formatter/line_splitter.h"

#include <algorithm>
#include <cstring>

#include "formatter/work_escape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrile7::split {

bool LineSplitter::take(std::string_view chunk, const ActionTable& actions,
                        const std::array<std::array<std::uint8_t, 256>, text::kScannerStates>& next,
                        platform::ByteWriter& work) {
  char* const base = room_for(chunk.size());
  char* out = base + length_;
  std::uint8_t st = state_;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const unsigned char* const end = p + chunk.size();
  while (p < end) {
    const unsigned char b = *p++;
    st = next[st][b];
    const std::uint8_t a = actions[st][b];
    if (a == kData) {
      line_started_ = true;
      if (kept_) *out++ = static_cast<char>(b);
      continue;
    }
    length_ = static_cast<std::size_t>(out - base);
    switch (a) {
      case kDelimiter:
        line_started_ = true;
        close_field(length_);
        break;
      case kDrop:
        line_started_ = true;
        break;
      case kVerticalTab:
        line_started_ = true;
        if (kept_) base[length_++] = stored_vertical_tab_;
        break;
      case kLineEnd:
        if (!end_line(work)) {
          state_ = st;
          return false;
        }
        break;
    }
    out = base + length_;
  }
  length_ = static_cast<std::size_t>(out - base);
  state_ = st;
  return true;
}

bool LineSplitter::take_sequence(std::string_view chunk, platform::ByteWriter& work) {
  char* const base = room_for(chunk.size());
  char* out = base + length_;
  const std::size_t last = sequence_.size() - 1;
  for (const char c : chunk) {
    if (c == '\n') {
      length_ = static_cast<std::size_t>(out - base);
      matched_ = 0;
      if (!end_line(work)) return false;
      out = base + length_;
      continue;
    }
    line_started_ = true;
    if (matched_ == last && c == sequence_[last]) {
      // The sequence's bytes before this one went in as data: they are taken back.
      if (kept_) out -= last;
      length_ = static_cast<std::size_t>(out - base);
      matched_ = 0;
      close_field(length_);
      out = base + length_;
      continue;
    }
    // A byte that fails the match may begin it anew: the first byte of a UTF-8 character
    // never occurs inside one.
    matched_ = c == sequence_[matched_] ? matched_ + 1 : (c == sequence_[0] ? 1 : 0);
    if (kept_) *out++ = c == '\x0B' ? stored_vertical_tab_ : c;
  }
  length_ = static_cast<std::size_t>(out - base);
  return true;
}

bool LineSplitter::take_fast(std::string_view chunk, const FastFlags& fast,
                             platform::ByteWriter& work) {
  const unsigned char delimiter = delimiter_;
  char* const base = room_for(chunk.size());
  char* out = base + length_;
  bool in = inside_;
  bool started = line_started_;
  bool kept = kept_;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const unsigned char* const end = p + chunk.size();
  const auto& flags = fast.flags;
  while (p < end) {
    if (!in) {
      // Eight bytes below 80 with no special byte among them leave the scanner outside
      // and are all data: copied at once.
      if (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        bool plain = (word & kHighBits) == 0;
        for (int i = 0; plain && i < fast.special_count; ++i) {
          plain = !has_zero_byte(word ^ fast.special_words[i]);
        }
        if (plain) {
          std::memcpy(out, p, 8);
          out += kept ? 8 : 0;
          p += 8;
          started = true;
          continue;
        }
      }
      // A whole double-byte character: a lead byte and a trail byte are data whatever
      // their values.
      if (end - p >= 2 && (flags[p[0]] & kLeadByte) && (flags[p[1]] & kTrailByte)) {
        std::memcpy(out, p, 2);
        out += kept ? 2 : 0;
        p += 2;
        started = true;
        continue;
      }
    }
    const unsigned char b = *p++;
    const std::uint8_t f = flags[b];
    const bool was_inside = in;
    // Inside, only a trail byte ends the character; outside, a lead byte begins one.
    in = in ? !(f & kTrailByte) : (f & kLeadByte) != 0;
    if (!(f & kSpecial)) {
      *out = static_cast<char>(b);
      out += kept;
      started = true;
      continue;
    }
    length_ = static_cast<std::size_t>(out - base);
    line_started_ = started;
    if (b == '\n') {
      if (!end_line(work)) {
        inside_ = in;
        return false;
      }
    } else {
      line_started_ = true;
      if (b == static_cast<unsigned char>(kFieldTerminator) && (b != delimiter || was_inside)) {
        if (kept_) base[length_++] = stored_vertical_tab_;  // data byte 0B
      } else if (was_inside) {
        if (kept_) base[length_++] = static_cast<char>(b);  // part of a character: data
      } else if (b == delimiter) {
        close_field(length_);
      }  // else a double quote in quote mode: dropped
    }
    started = line_started_;
    kept = kept_;
    out = base + length_;
  }
  length_ = static_cast<std::size_t>(out - base);
  line_started_ = started;
  inside_ = in;
  return true;
}

void LineSplitter::write_escaped(std::string_view text, platform::ByteWriter& work) const {
  // The delimited form keeps data bytes 0B as they came, and so does a CSV reading; the
  // terminated form has escaped them already.
  kavrile7::write_escaped(text, csv_, work);
}

void LineSplitter::write_long_fields(platform::ByteWriter& work) {
  for (; written_ < closed_; ++written_) {
    const int c = column_of_output_[written_];
    write_escaped(std::string_view(text_.data() + start_[c], end_[c] - start_[c]), work);
    work.put(kFieldTerminator);
  }
}

void LineSplitter::spill(platform::ByteWriter& work) {
  // Bytes that may yet turn out to be a delimiter sequence stay held.
  const std::size_t hold = kept_ ? matched_ : 0;
  if ((!limit_ || lines_ < *limit_) && !header_pending_) {
    if (!long_) {
      work.put(long_record_mark(delimited_ ? RecordForm::Delimited : RecordForm::Terminated));
      long_ = true;
      written_ = 0;
    }
    write_long_fields(work);
    if (kept_) {
      const int c = column_of_output_[closed_];
      write_escaped(std::string_view(text_.data() + start_[c], length_ - hold - start_[c]), work);
    }
  }
  std::memmove(text_.data(), text_.data() + length_ - hold, hold);
  length_ = hold;
  line_begin_ = 0;
  if (kept_) start_[column_of_output_[closed_]] = 0;
}

bool LineSplitter::end_line(platform::ByteWriter& work, std::size_t next_start) {
  if (header_pending_ && line_started_) {
    drop_header(next_start);
    return true;
  }
  ++lines_;
  if (limit_ && *limit_ < lines_) return false;
  int highest = highest_;
  if (long_) {
    // The rest of a long record: the fields that ended since the last spill, then the
    // open one, or the next output field that the line did not reach, as reached.
    write_long_fields(work);
    if (closed_ < column_count_) {
      if (kept_) {
        const int c = column_of_output_[closed_];
        write_escaped(std::string_view(text_.data() + start_[c], length_ - start_[c]), work);
      }
      work.put(kFieldTerminator);
    }
    work.put('\n');
    ++records_;
    ++long_records_;
    long_ = false;
  } else if (line_started_) {
    // The field open at the line end, or the next output field the line did not reach,
    // counts as reached.
    if (closed_ < column_count_) {
      const int c = column_of_output_[closed_];
      if (!kept_) start_[c] = length_;
      end_[c] = length_;
      reached_[c] = 1;
      if (c > highest) highest = c;
    }
    write_record(highest, work);
    ++records_;
  }
  length_ = next_start;
  line_begin_ = next_start;
  std::fill(reached_.begin(), reached_.begin() + (highest + 1), 0);
  field_ = 0;
  closed_ = 0;
  highest_ = -1;
  line_started_ = false;
  if (attention_) {
    std::fill(special_.begin(), special_.end(), 0);
    attention_ = false;
  }
  open_field(next_start);
  return true;
}

void LineSplitter::write_record(int highest, platform::ByteWriter& work) {
  if (attention_ || csv_one_column_) {
    write_csv_record(highest, work);
    return;
  }
  // The record goes to the work file's buffer in one piece. Its fields are parts of the
  // line's text, which bounds their length; after each column comes a field terminator or
  // the delimiter, then at most two bytes for the line end. The room not used is given
  // back.
  const std::size_t most =
      length_ - line_begin_ + static_cast<std::size_t>(highest + 1) * delimiter_size() + 2;
  const char* const text = text_.data();
#if defined(__SSE2__)
  // Fields are copied 16 bytes at a time: the line's text has 16 bytes to spare after
  // its end, and so has the claimed room.
  constexpr std::size_t kSpare = 16;
#else
  constexpr std::size_t kSpare = 0;
#endif
  char* const room = work.claim(most + kSpare);
  if (room == nullptr) {
    for (int c = 0; c <= highest; ++c) write_column(c, work);
    work.write(delimited_ ? "\r\n" : "\n");
    return;
  }
  char* out = room;
  for (int c = 0; c <= highest; ++c) {
    if (reached_[c]) out = copy_field(text + start_[c], end_[c] - start_[c], out);
    if (!delimited_) {
      *out++ = kFieldTerminator;
    } else if (c < column_count_ - 1) {
      if (sequence_.empty()) {
        *out++ = static_cast<char>(delimiter_);
      } else {
        out = std::copy(sequence_.begin(), sequence_.end(), out);
      }
    }
  }
  if (delimited_) *out++ = '\r';
  *out++ = '\n';
  work.unclaim(static_cast<std::size_t>(room + most + kSpare - out));
}

void LineSplitter::write_column(int c, platform::ByteWriter& work) const {
  if (reached_[c]) work.write(std::string_view(text_.data() + start_[c], end_[c] - start_[c]));
  if (!delimited_) {
    work.put(kFieldTerminator);
  } else if (c < column_count_ - 1) {
    if (sequence_.empty()) {
      work.put(delimiter_);
    } else {
      work.write(sequence_);
    }
  }
}

void LineSplitter::move_line_to_front() {
  const std::size_t by = line_begin_;
  if (by == 0) return;
  std::memmove(text_.data(), text_.data() + by, length_ - by);
  // Places of columns not reached on this line are stale and never read; they wrap.
  for (std::size_t& s : start_) s -= by;
  for (std::size_t& e : end_) e -= by;
  length_ -= by;
  line_begin_ = 0;
}

}  // namespace kavrile7::split
