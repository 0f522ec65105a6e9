#include "formatter/plain_records.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "formatter/data_pass.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#endif

namespace kavrile7 {
namespace {

bool is_special(char c) { return c == '\n' || c == kFieldTerminator || c == kEscapedVerticalTab; }

// The first byte from p on that ends a run of ordinary bytes, or end. The three special
// bytes are all below 20, so eight bytes at a time are passed over while none of them is.
const char* find_special(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (;;) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (((word - kOnes * 0x20) & ~word & kHighBits) != 0) break;  // some byte below 20
      p += 8;
    }
    if (p == end || is_special(*p)) return p;
    ++p;
  }
}

#if defined(__SSE2__)
// The loop below, sixteen bytes at a time, writing straight into out's buffer: a block
// is stored whole, then each special byte in it is replaced; where a replacement is not
// one byte long, the rest of the block is stored again one place later or earlier.
// Returns where it stopped: fewer than 16 bytes before end, or a buffer too small.
const char* copy_blocks(const char* p, const char* end, unsigned char delimiter,
                        int column_count, int& column, sjis::ByteWriter& out) {
  // A block gives at most 32 bytes (every byte an LF in text mode), and storing the rest
  // of a block again may reach 32 bytes past the block's end.
  constexpr std::size_t kBlockRoom = 32;
  if (out.buffer_size() < 2 * kBlockRoom) return p;
  const std::size_t most_blocks = out.buffer_size() / kBlockRoom - 1;
  const bool text = out.text_mode();
  const __m128i line_end = _mm_set1_epi8('\n');
  const __m128i terminator = _mm_set1_epi8(kFieldTerminator);
  const __m128i escaped = _mm_set1_epi8(kEscapedVerticalTab);
  while (end - p >= 16) {
    const std::size_t blocks =
        std::min(static_cast<std::size_t>(end - p) / 16, std::min(most_blocks, std::size_t{512}));
    const std::size_t room = (blocks + 1) * kBlockRoom;
    char* const start = out.claim(room);
    char* o = start;
    for (std::size_t n = 0; n < blocks; ++n, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      auto special = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, line_end), _mm_cmpeq_epi8(v, terminator)),
                       _mm_cmpeq_epi8(v, escaped))));
      while (special != 0) {
        const int k = std::countr_zero(special);
        special &= special - 1;
        char* const at = o + k;  // where the special byte's replacement goes
        int grow = 0;            // its length less one
        switch (p[k]) {
          case '\n':
            column = 1;
            if (text) {
              at[0] = '\r';
              at[1] = '\n';
              grow = 1;
            }
            break;
          case kFieldTerminator:
            if (column < column_count) {
              *at = static_cast<char>(delimiter);
            } else {
              grow = -1;
            }
            ++column;
            break;
          default:  // kEscapedVerticalTab
            *at = kFieldTerminator;
            break;
        }
        if (grow != 0) {
          o += grow;
          if (end - p >= k + 17) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k + 1),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1)));
          } else {
            std::memcpy(o + k + 1, p + k + 1, static_cast<std::size_t>(15 - k));
          }
        }
      }
      o += 16;
    }
    out.unclaim(static_cast<std::size_t>(start + room - o));
  }
  return p;
}
#endif

}  // namespace

bool write_plain_records(unsigned char delimiter, int column_count, sjis::ByteReader& work,
                         sjis::ByteWriter& out) {
  int column = 1;  // number of the column being copied, from 1
  // A copy that cannot be written stops at once.
  for (std::string_view chunk; !out.failed() && !(chunk = work.peek_chunk()).empty();) {
    work.skip(chunk.size());
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
#if defined(__SSE2__)
    p = copy_blocks(p, end, delimiter, column_count, column, out);
#endif
    while (p < end) {
      // Copy the run of ordinary bytes in one go.
      const char* run = p;
      p = find_special(p, end);
      out.write(std::string_view(run, static_cast<std::size_t>(p - run)));
      if (p == end) break;
      switch (*p++) {
        case '\n':
          out.put('\n');
          column = 1;
          break;
        case kFieldTerminator:
          if (column < column_count) out.put(delimiter);
          ++column;
          break;
        default:  // kEscapedVerticalTab
          out.put(kFieldTerminator);
          break;
      }
    }
  }
  return !work.error();
}

}  // namespace kavrile7
