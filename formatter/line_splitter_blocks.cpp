// SPDX-License-Identifier: MIT
// The line splitter's block loop: sixteen bytes at a time with SSE2, which every x86-64
// processor has. Elsewhere the splitter has the two bytewise loops only.

#include "formatter/line_splitter.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#include <cstring>

namespace kavrile7::split {
namespace {

// The places of the special bytes among sixteen bytes, as the bits of a mask.
class SpecialBytes {
 public:
  explicit SpecialBytes(const BlockSets& sets)
      : s0_(_mm_set1_epi8(static_cast<char>(sets.specials[0]))),
        s1_(_mm_set1_epi8(static_cast<char>(sets.specials[1]))),
        s2_(_mm_set1_epi8(static_cast<char>(sets.specials[2]))),
        s3_(_mm_set1_epi8(static_cast<char>(sets.specials[3]))) {}

  unsigned in(__m128i v) const {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, s0_), _mm_cmpeq_epi8(v, s1_)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, s2_), _mm_cmpeq_epi8(v, s3_)))));
  }

 private:
  __m128i s0_, s1_, s2_, s3_;
};

// Whether a double-byte character is open, as the block loops know it: at one place of
// the chunk, and read back from there (text::inside_after_text) only where a byte from 80
// up came since, before a special byte that a character would make data. Without one, no
// lead byte came (none is below 80), so a character is open exactly when one was there.
class OpenCharacter {
 public:
  OpenCharacter(const text::CodePage& code_page, std::string_view chunk, bool inside)
      : code_page_(code_page), chunk_(chunk), in_(inside) {}

  // Whether a character is open before chunk byte place.
  bool before(std::size_t place) const {
    return text::inside_after_text(code_page_, in_,
                                   std::string_view(chunk_.data() + known_, place - known_));
  }

  // A block of bytes without special bytes went by; high has a bit for each byte from 80.
  void pass_block(unsigned high) { high_seen_ = high_seen_ || high != 0; }

  // A block with special bytes begins at i; high as above.
  void start_block(std::size_t i, unsigned high) {
    i_ = i;
    high_ = high;
    from_ = 0;
  }

  // The special byte b at place k of the block: whether a character was open before it.
  // From here on the state is known after it.
  bool take(int k, unsigned char b) {
    const bool plain = !in_ && !high_seen_ && ((high_ & ((1u << k) - 1)) >> from_) == 0;
    const bool was_inside = plain ? false : before(i_ + static_cast<std::size_t>(k));
    in_ = text::inside_after(code_page_, was_inside, b);
    known_ = i_ + static_cast<std::size_t>(k) + 1;
    from_ = k + 1;
    high_seen_ = false;
    return was_inside;
  }

  // The block that start_block() began has ended.
  void end_block() { high_seen_ = high_seen_ || (high_ >> from_) != 0; }

 private:
  const text::CodePage& code_page_;
  const std::string_view chunk_;
  bool in_;                // whether a character is open before chunk byte known_
  std::size_t known_ = 0;
  bool high_seen_ = false;  // a byte from 80 up lies between known_ and the block
  std::size_t i_ = 0;       // the block's place in the chunk
  unsigned high_ = 0;
  int from_ = 0;  // place of known_ in the block, or 0 when it lies before the block
};

}  // namespace

bool LineSplitter::take_blocks(std::string_view chunk, const BlockSets& sets,
                               const text::CodePage& code_page, const FastFlags& fast,
                               platform::ByteWriter& work) {
  const unsigned char delimiter = delimiter_;
  move_line_to_front();
  // Every byte goes to text_[i + shift], i its place in the chunk, 16 at a time (the
  // last store of a chunk may reach 15 bytes past its end). A dropped double quote moves
  // the rest back by one.
  char* const base = room_for(chunk.size());
  const auto* const src = reinterpret_cast<const unsigned char*>(chunk.data());
  const std::size_t n = chunk.size();
  std::size_t shift = length_;  // text_[i + shift] for chunk byte i (only ever decreases)
  std::size_t i = 0;
  OpenCharacter open(code_page, chunk, inside_);
  bool started = line_started_;

  const SpecialBytes specials(sets);
  for (; n - i >= 16; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(base + (i + shift)), v);
    unsigned special = specials.in(v);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (special == 0) {
      started = true;
      open.pass_block(high);
      continue;
    }
    open.start_block(i, high);
    int last = -1;  // place of the last special byte taken
    while (special != 0) {
      const int k = std::countr_zero(special);
      special &= special - 1;
      if (k > last + 1) started = true;  // data bytes since the last special byte
      last = k;
      const unsigned char b = src[i + k];
      const std::size_t at = i + k + shift;
      if (b == '\n') {
        length_ = at;
        line_started_ = started;
        if (!end_line(work, at + 1)) {
          inside_ = open.before(i + k);
          return false;
        }
        started = false;
        continue;
      }
      started = true;
      if (b == static_cast<unsigned char>(kFieldTerminator) && b != delimiter) {
        base[at] = stored_vertical_tab_;  // data byte 0B
        continue;
      }
      const bool was_inside = open.take(k, b);
      if (was_inside) {
        // part of a character: data, already in place (a 0B delimiter stored as 0B is)
        if (b == static_cast<unsigned char>(kFieldTerminator)) base[at] = stored_vertical_tab_;
      } else if (b == delimiter) {
        length_ = at;
        close_field(at + 1);
      } else {
        // A double quote in quote mode: dropped, the rest of the block moves back.
        --shift;
        std::memmove(base + at, src + i + k + 1, static_cast<std::size_t>(15 - k));
      }
    }
    if (last < 15) started = true;
    open.end_block();
  }
  length_ = i + shift;
  line_started_ = started;
  inside_ = open.before(i);
  return take_fast(chunk.substr(i), fast, work);
}

bool LineSplitter::take_csv_blocks(std::string_view chunk, const BlockSets& sets,
                                   const text::CodePage& code_page, platform::ByteWriter& work) {
  const unsigned char delimiter = delimiter_;
  // The special byte that is text but written otherwise than as it came.
  const unsigned char other = delimited_ ? '\r' : static_cast<unsigned char>(kFieldTerminator);
  move_line_to_front();
  // As in take_blocks(): every byte goes to text_[i + shift], 16 at a time, and a dropped
  // quote moves the rest back by one. The last bytes of the chunk, fewer than 16, go
  // through the same steps from a copy, the places past the chunk masked out.
  char* const base = room_for(chunk.size());
  const auto* const src = reinterpret_cast<const unsigned char*>(chunk.data());
  const std::size_t n = chunk.size();
  std::size_t shift = length_;
  OpenCharacter open(code_page, chunk, inside_);
  bool started = line_started_;
  text::CsvState cs = csv_state_;
  std::int64_t line_breaks = line_breaks_;
  const SpecialBytes specials(sets);
  // Takes the block of the chunk's bytes from i on, whose first `end` places hold them;
  // false when the record limit ended the pass. Made part of each loop that calls it, so
  // that the whole blocks need no mask.
  const auto take_block = [&](const unsigned char* block, std::size_t i, int end)
                              __attribute__((always_inline)) {
    const unsigned valid = end == 16 ? 0xFFFFu : (1u << end) - 1;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(base + (i + shift)), v);
    unsigned special = specials.in(v) & valid;
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v)) & valid;
    if (special == 0) {
      started = true;
      cs = text::csv_after_data(cs);
      open.pass_block(high);
      return true;
    }
    open.start_block(i, high);
    int last = -1;
    while (special != 0) {
      const int k = std::countr_zero(special);
      special &= special - 1;
      if (k > last + 1) {
        started = true;
        cs = text::csv_after_data(cs);
      }
      last = k;
      const unsigned char b = block[k];
      const std::size_t at = i + k + shift;
      if (b == '\n') {
        ++line_breaks;
        if (cs == text::CsvState::Quoted) {
          mark_text_special();  // a line end of the field's text, in place
          continue;
        }
        length_ = at;
        line_started_ = started;
        if (!end_line(work, at + 1)) {
          inside_ = open.before(i + k);
          csv_state_ = text::CsvState::FieldStart;
          line_breaks_ = line_breaks;
          return false;
        }
        cs = text::CsvState::FieldStart;
        started = false;
        continue;
      }
      started = true;
      if (b == other && b != delimiter) {
        mark_text_special();
        cs = text::csv_after_data(cs);
        continue;
      }
      const bool was_inside = open.take(k, b);
      if (was_inside || (b == delimiter && sets.delimiter_is_data)) {
        // Part of a character, or a delimiter that never ends a field: text, in place.
        mark_text_special();
        cs = text::csv_after_data(cs);
        continue;
      }
      const text::CsvStep step =
          text::csv_step(cs, b == delimiter ? text::CsvByte::Delimiter : text::CsvByte::Quote);
      cs = step.next;
      if (step.action == text::CsvAction::Keep) {
        mark_text_special();
      } else if (step.action == text::CsvAction::EndField) {
        length_ = at;
        close_field(at + 1);
      } else {
        // A quote that encloses the text: dropped, the rest of the block moves back.
        if (cs == text::CsvState::Quoted) quote_line_ = line_breaks + 1;
        --shift;
        std::memmove(base + at, block + k + 1, static_cast<std::size_t>(15 - k));
      }
    }
    if (last < end - 1) {
      started = true;
      cs = text::csv_after_data(cs);
    }
    open.end_block();
    return true;
  };
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    if (!take_block(src + i, i, 16)) return false;
  }
  if (i < n) {
    unsigned char rest[16] = {};
    std::memcpy(rest, src + i, n - i);
    if (!take_block(rest, i, static_cast<int>(n - i))) return false;
  }
  length_ = n + shift;
  line_started_ = started;
  csv_state_ = cs;
  line_breaks_ = line_breaks;
  inside_ = open.before(n);
  return true;
}

}  // namespace kavrile7::split

#endif  // __SSE2__
