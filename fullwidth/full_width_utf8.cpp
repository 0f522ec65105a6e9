// SPDX-License-Identifier: MIT
#include "fullwidth/full_width_utf8.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "text/full_width.h"

namespace fullwidth {
namespace {

// The first byte of every half-width katakana, U+FF61..U+FF9F: EF BD A1..BF, EF BE 80..9F.
constexpr unsigned char kKanaFirst = 0xEF;
constexpr char32_t kFirstKana = 0xFF61;
constexpr int kKanaCount = 0xFF9F - 0xFF61 + 1;

// The full-width forms, in UTF-8, of the characters that have one; built once per pass.
struct Forms {
  std::array<std::string, 128> ascii;
  std::array<std::string, kKanaCount> kana;
  Forms() {
    for (char32_t c = 0; c < 128; ++c) ascii[c] = text::full_width_utf8(c);
    for (int k = 0; k < kKanaCount; ++k) kana[k] = text::full_width_utf8(kFirstKana + k);
  }
};

// The half-width katakana at p, of which n bytes are there: its index from U+FF61, -1
// when p begins none, or -2 when the n bytes may be the start of one.
int kana_at(const unsigned char* p, std::size_t n) {
  if (p[0] != kKanaFirst) return -1;
  if (n < 2) return -2;
  if (p[1] != 0xBD && p[1] != 0xBE) return -1;
  if (n < 3) return -2;
  const char32_t c = 0xF000 | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
  if ((p[2] & 0xC0) != 0x80 || c < kFirstKana || c > 0xFF9F) return -1;
  return static_cast<int>(c - kFirstKana);
}

// The longest character that the loop gathers: a keycap sequence.
constexpr std::size_t kLongestGathered = 1 + text::kKeycapTail.size();

// The loop of both modes. convert(b) tells whether a character with a full-width form,
// whose first byte is b, is converted where it stands; see(b) is shown every byte below
// 80, after that.
template <typename Convert, typename See>
void convert_utf8(platform::ByteReader& in, platform::ByteWriter& out, Convert convert, See see) {
  const Forms forms;
  std::string converted;
  // The bytes of a half-width katakana or a keycap sequence cut by the end of a chunk,
  // converted with the next.
  std::string carry;
  // Converts buf; with more to come, stops before a katakana or keycap sequence that buf
  // ends inside of and returns where. Returns buf.size() otherwise.
  const auto run = [&](std::string_view buf, bool more) {
    // Grown, never shrunk: a short run for carried bytes comes before every long one.
    if (converted.size() < 3 * buf.size()) converted.resize(3 * buf.size());
    char* o = converted.data();
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
    const auto* const end = p + buf.size();
    while (p < end) {
      const unsigned char b = *p;
      if (b < 0x80) {
        const std::string& form = forms.ascii[b];
        if (!form.empty() && convert(b)) {
          // A keycap's digit, # or * has VS16 after it, whose first byte is EF.
          const bool may_be_keycap =
              (end - p < 2 || p[1] == static_cast<unsigned char>(text::kKeycapTail[0])) &&
              text::is_keycap_base(b);
          const int keycap =
              may_be_keycap ? text::keycap_at(p, static_cast<std::size_t>(end - p)) : 0;
          if (keycap < 0 && more) break;
          if (keycap > 0) {
            o = std::copy(p, p + kLongestGathered, o);
            see(b);
            p += kLongestGathered;
            continue;
          }
          o = std::copy(form.begin(), form.end(), o);
        } else {
          *o++ = static_cast<char>(b);
        }
        see(b);
        ++p;
        continue;
      }
      const int kana = kana_at(p, static_cast<std::size_t>(end - p));
      if (kana == -2 && more) break;
      if (kana >= 0) {
        const std::string& form = forms.kana[static_cast<std::size_t>(kana)];
        if (convert(b)) {
          o = std::copy(form.begin(), form.end(), o);
        } else {
          o = std::copy(p, p + 3, o);
        }
        p += 3;
        continue;
      }
      *o++ = static_cast<char>(b);
      ++p;
    }
    out.write(std::string_view(converted.data(), static_cast<std::size_t>(o - converted.data())));
    return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(buf.data()));
  };
  for (std::string_view chunk; !out.failed() && !(chunk = in.peek_chunk()).empty();) {
    in.skip(chunk.size());
    // The carried bytes and the first bytes of the chunk decide the character they begin;
    // the chunk goes on after what that run takes of it.
    while (!carry.empty() && !chunk.empty()) {
      const std::size_t carried = carry.size();
      const std::size_t add = std::min(kLongestGathered, chunk.size());
      carry.append(chunk.substr(0, add));
      const std::size_t used = run(carry, true);
      if (used >= carried) {
        chunk.remove_prefix(used - carried);
        carry.clear();
      } else {
        carry.erase(0, used);
        chunk.remove_prefix(add);
      }
    }
    if (carry.empty()) carry.assign(chunk.substr(run(chunk, true)));
  }
  if (!carry.empty() && !out.failed()) run(carry, false);
}

}  // namespace

void convert_item_names_utf8(platform::ByteReader& in, platform::ByteWriter& out) {
  bool first_field = true;
  convert_utf8(
      in, out, [&](unsigned char) { return first_field; },
      [&](unsigned char b) {
        if (b == '\t') first_field = false;
        if (b == '\n') first_field = true;
      });
}

void convert_fields_utf8(std::optional<unsigned char> delimiter, bool quote_mode,
                         platform::ByteReader& in, platform::ByteWriter& out) {
  convert_utf8(
      in, out, [&](unsigned char b) { return b != delimiter && !(quote_mode && b == '"'); },
      [](unsigned char) {});
}

}  // namespace fullwidth
