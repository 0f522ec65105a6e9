// SPDX-License-Identifier: MIT
#include "fullwidth/space_pass.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "text/cells.h"
#include "text/sjis_scanner.h"

namespace fullwidth {
namespace {

// What the pass carries from one byte to the next, and from one chunk to the next.
struct SpaceState {
  // Whether a double-byte character is open. A space is classed Single exactly when none
  // is open before it (a space after a lone lead byte is not a half-width space), so the
  // pass needs only this of the classifier.
  bool inside = false;
  // One half-width space read and not yet written: the first of a possible pair.
  bool pending = false;
};

// The full-width space of the code page (81 40, or U+3000 under UTF-8) in four bytes, so
// that a loop stores it with one fixed-size copy and moves on by its size.
struct FullWidthSpace {
  char bytes[4] = {};
  std::size_t size = 0;

  explicit FullWidthSpace(const text::CodePage& code_page) {
    const std::string own = text::own_text(code_page, "\x81\x40");
    size = std::min(own.size(), sizeof bytes);
    std::memcpy(bytes, own.data(), size);
  }
  char* store(char* o) const {
    std::memcpy(o, bytes, sizeof bytes);
    return o + size;
  }
};

// Room for the corrected form of a chunk of n bytes: each pair of spaces (a pending one
// from the chunk before among them) may grow to the full-width space, an odd one is
// written as it stands, and store() writes four bytes wherever it stops.
std::size_t room_for(std::size_t n, const FullWidthSpace& space) {
  return (n + 1) / 2 * space.size + n + 1 + sizeof space.bytes;
}

// The pass one byte at a time, in the terms of its definition: the reference that the
// fast loop is held to. Returns where the output ends.
char* correct_bytewise(const text::CodePage& code_page, const FullWidthSpace& space,
                       SpaceState& state, const unsigned char* p, const unsigned char* end,
                       char* o) {
  while (p < end) {
    const unsigned char b = *p;
    if (b == ' ' && !state.inside) {
      if (state.pending) o = space.store(o);
      state.pending = !state.pending;
      ++p;
      continue;
    }
    // The run ends here: its odd space is written before the byte that ends it.
    if (state.pending) {
      *o++ = ' ';
      state.pending = false;
    }
    // A whole double-byte character is copied as it stands.
    if (!state.inside && end - p >= 2 && text::is_whole_character(code_page, p[0], p[1])) {
      o[0] = static_cast<char>(b);
      o[1] = static_cast<char>(p[1]);
      o += 2;
      p += 2;
      continue;
    }
    *o++ = static_cast<char>(b);
    state.inside = text::inside_after(code_page, state.inside, b);
    ++p;
  }
  return o;
}

// The same pass by runs. A space is never a lead or a trail byte, so it neither opens nor
// closes a character: whether one is open at a space follows from the bytes before it
// alone, and the bytes up to the next space are copied whole, the state after them read
// from their end (text::inside_after_text). A run of half-width spaces is counted and
// written as its pairs at once.
char* correct_by_runs(const text::CodePage& code_page, const FullWidthSpace& space,
                      SpaceState& state, const unsigned char* p, const unsigned char* end,
                      char* o) {
  while (p < end) {
    if (*p == ' ') {
      if (state.inside) {
        // A space inside an unfinished character is copied; the character stays open.
        *o++ = ' ';
        ++p;
        continue;
      }
      const unsigned char* q = p;
      while (q < end && *q == ' ') ++q;
      std::size_t spaces = static_cast<std::size_t>(q - p) + (state.pending ? 1 : 0);
      for (; spaces >= 2; spaces -= 2) o = space.store(o);
      state.pending = spaces == 1;
      p = q;
      continue;  // the run may go on in the next chunk
    }
    // The run ends here: its odd space is written before the byte that ends it.
    if (state.pending) {
      *o++ = ' ';
      state.pending = false;
    }
    const auto* found =
        static_cast<const unsigned char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
    const unsigned char* const stop = found != nullptr ? found : end;
    const std::size_t n = static_cast<std::size_t>(stop - p);
    std::memcpy(o, p, n);
    o += n;
    state.inside = text::inside_after_text(code_page, state.inside,
                                           std::string_view(reinterpret_cast<const char*>(p), n));
    p = stop;
  }
  return o;
}

using Loop = char* (*)(const text::CodePage&, const FullWidthSpace&, SpaceState&,
                       const unsigned char*, const unsigned char*, char*);

void correct_with(Loop loop, const text::CodePage& code_page, platform::ByteReader& in,
                  platform::ByteWriter& out) {
  if (!code_page.has_full_width && !code_page.unicode) {
    // 81 40 is the full-width space of code page 932 only; elsewhere it is another
    // character or none at all, so the text is copied unchanged. UTF-8 has U+3000.
    for (std::string_view chunk; !out.failed() && !(chunk = in.peek_chunk()).empty();
         in.skip(chunk.size())) {
      out.write(chunk);
    }
    return;
  }
  const FullWidthSpace space(code_page);
  SpaceState state;
  std::string corrected;
  for (std::string_view chunk; !out.failed() && !(chunk = in.peek_chunk()).empty();
       in.skip(chunk.size())) {
    corrected.resize(room_for(chunk.size(), space));
    const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    char* const o = loop(code_page, space, state, p, p + chunk.size(), corrected.data());
    out.write(std::string_view(corrected.data(), static_cast<std::size_t>(o - corrected.data())));
  }
  if (state.pending) out.put(' ');
}

}  // namespace

void correct_spaces(const text::CodePage& code_page, platform::ByteReader& in,
                    platform::ByteWriter& out) {
  const bool space_is_plain = (code_page.sets[' '] & (text::kLead | text::kTrail)) == 0;
  correct_with(space_is_plain ? correct_by_runs : correct_bytewise, code_page, in, out);
}

void correct_spaces_plain(const text::CodePage& code_page, platform::ByteReader& in,
                          platform::ByteWriter& out) {
  correct_with(correct_bytewise, code_page, in, out);
}

}  // namespace fullwidth
