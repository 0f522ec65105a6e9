#include "fullwidth/space_pass.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "text/cells.h"
#include "text/sjis_scanner.h"

namespace fullwidth {

void correct_spaces(const text::CodePage& code_page, platform::ByteReader& in,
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
  // A space is classed Single exactly when no double-byte character is open before it
  // (a space after a lone lead byte is not a half-width space), so the pass needs only
  // whether a character is open.
  bool inside = false;
  // One half-width space read and not yet written: the first of a possible pair.
  bool pending = false;
  // The full-width space: 81 40, or U+3000 under UTF-8.
  const std::string full_width_space = text::own_text(code_page, "\x81\x40");
  // Where no byte opens a character (UTF-8), a space is one by its value alone: a run of
  // bytes up to the next space is copied whole.
  const bool runs = !code_page.double_byte;
  std::string corrected;
  for (std::string_view chunk; !out.failed() && !(chunk = in.peek_chunk()).empty();
       in.skip(chunk.size())) {
    // Two spaces may take three bytes; a pending space from the chunk before, at most.
    corrected.resize(chunk.size() / 2 * full_width_space.size() + chunk.size() + 1);
    char* o = corrected.data();
    const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    const auto* const end = p + chunk.size();
    while (p < end) {
      if (runs && !pending) {
        const auto* space = static_cast<const unsigned char*>(
            std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
        const unsigned char* const stop = space != nullptr ? space : end;
        o = std::copy(p, stop, o);
        p = stop;
        if (p == end) break;
      }
      const unsigned char b = *p;
      if (b == ' ' && !inside) {
        if (pending) o = std::copy(full_width_space.begin(), full_width_space.end(), o);
        pending = !pending;
        ++p;
        continue;
      }
      // The run ends here: its odd space is written before the byte that ends it.
      if (pending) {
        *o++ = ' ';
        pending = false;
      }
      // A whole double-byte character is copied as it stands.
      if (!inside && end - p >= 2 && text::is_whole_character(code_page, p[0], p[1])) {
        o[0] = static_cast<char>(b);
        o[1] = static_cast<char>(p[1]);
        o += 2;
        p += 2;
        continue;
      }
      *o++ = static_cast<char>(b);
      inside = text::inside_after(code_page, inside, b);
      ++p;
    }
    out.write(std::string_view(corrected.data(), static_cast<std::size_t>(o - corrected.data())));
  }
  if (pending) out.put(' ');
}

}  // namespace fullwidth
