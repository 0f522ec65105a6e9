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

}  // namespace

bool LineSplitter::take_blocks(std::string_view chunk, const BlockSets& sets,
                               const text::CodePage& code_page, const FastFlags& fast,
                               platform::ByteWriter& work) {
  const unsigned char delimiter = delimiter_;
  move_line_to_front();
  // Every byte goes to text_[i + shift], i its place in the chunk, 16 at a time (the
  // last store of a chunk may reach 15 bytes past its end). A dropped double quote moves
  // the rest back by one.
  if (text_.size() < length_ + chunk.size() + 16) text_.resize(length_ + chunk.size() + 16);
  char* const base = text_.data();
  const auto* const src = reinterpret_cast<const unsigned char*>(chunk.data());
  const std::size_t n = chunk.size();
  std::size_t shift = length_;  // text_[i + shift] for chunk byte i (only ever decreases)
  std::size_t i = 0;
  bool in = inside_;      // whether a character is open before chunk byte known
  std::size_t known = 0;
  // Whether a byte from 80 up lies between known and the block. Without one, no lead
  // byte came (none is below 80), so a character is open exactly when one was at known.
  bool high_seen = false;
  bool started = line_started_;
  auto inside_before = [&](std::size_t place) {
    return text::inside_after_text(
        code_page, in, std::string_view(chunk.data() + known, place - known));
  };

  const SpecialBytes specials(sets);
  for (; n - i >= 16; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(base + (i + shift)), v);
    unsigned special = specials.in(v);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (special == 0) {
      started = true;
      high_seen = high_seen || high != 0;
      continue;
    }
    int from = 0;   // place of known in this block, or 0 when it lies before the block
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
          inside_ = inside_before(i + k);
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
      const bool plain = !in && !high_seen && ((high & ((1u << k) - 1)) >> from) == 0;
      const bool was_inside = plain ? false : inside_before(i + k);
      in = text::inside_after(code_page, was_inside, b);
      known = i + k + 1;
      from = k + 1;
      high_seen = false;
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
    high_seen = high_seen || (high >> from) != 0;
  }
  length_ = i + shift;
  line_started_ = started;
  inside_ = inside_before(i);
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
  if (text_.size() < length_ + chunk.size() + 16) text_.resize(length_ + chunk.size() + 16);
  char* const base = text_.data();
  const auto* const src = reinterpret_cast<const unsigned char*>(chunk.data());
  const std::size_t n = chunk.size();
  std::size_t shift = length_;
  bool in = inside_;
  std::size_t known = 0;
  bool high_seen = false;
  bool started = line_started_;
  text::CsvState cs = csv_state_;
  std::int64_t line_breaks = line_breaks_;
  auto inside_before = [&](std::size_t place) {
    return text::inside_after_text(
        code_page, in, std::string_view(chunk.data() + known, place - known));
  };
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
      high_seen = high_seen || high != 0;
      return true;
    }
    int from = 0;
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
          inside_ = inside_before(i + k);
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
      const bool plain = !in && !high_seen && ((high & ((1u << k) - 1)) >> from) == 0;
      const bool was_inside = plain ? false : inside_before(i + k);
      in = text::inside_after(code_page, was_inside, b);
      known = i + k + 1;
      from = k + 1;
      high_seen = false;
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
    high_seen = high_seen || (high >> from) != 0;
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
  inside_ = inside_before(n);
  return true;
}

}  // namespace kavrile7::split

#endif  // __SSE2__
