// SPDX-License-Identifier: MIT
// The code page 932 table against the C library's own CP932 conversion, for every code.

#include "text/cp932_unicode.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace text {
namespace {

// The C library's UTF-8 for cp932 bytes; empty when it converts them to nothing whole.
std::string iconv_utf8(const std::string& cp932) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no CP932)";
  std::string out(16, '\0');
  char* in = const_cast<char*>(cp932.data());
  std::size_t in_left = cp932.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  const bool ok =
      ::iconv(cd, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
  ::iconv_close(cd);
  if (!ok) return "";
  out.resize(out.size() - out_left);
  return out;
}

TEST(Cp932UnicodeTest, EveryCodeAsTheCLibraryConvertsIt) {
  int characters = 0;
  for (int lead = 0; lead < 256; ++lead) {
    const bool double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    for (int trail = double_byte ? 0x40 : 0; trail <= (double_byte ? 0xFC : 0); ++trail) {
      std::string bytes(1, static_cast<char>(lead));
      if (double_byte) bytes += static_cast<char>(trail);
      const std::string expected = iconv_utf8(bytes);
      const char32_t c =
          cp932_code_point(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      std::string got;
      if (c != 0 || lead == 0) append_utf8(c, got);
      // 80, A0 and FD-FF: Microsoft's table has them, the C library not; no text uses them.
      if (!double_byte && lead >= 0x80 && expected.empty()) continue;
      ASSERT_EQ(got, expected) << std::hex << lead << " " << trail;
      if (!got.empty()) ++characters;
    }
  }
  EXPECT_GT(characters, 7000);
}

TEST(Cp932UnicodeTest, TextConvertsCharacterByCharacter) {
  const struct {
    const char* what;
    std::string cp932;
    std::string utf8;
  } cases[] = {
      {"ASCII and line ends", "a\r\n", "a\r\n"},
      {"box drawing", "\x84\xA1\x84\x9F", "\xE2\x94\x8C\xE2\x94\x80"},
      {"half-width stop and kana", "\xA1\xB1", "\xEF\xBD\xA1\xEF\xBD\xB1"},
      {"wave dash", "\x81\x60", "\xEF\xBD\x9E"},
      {"a lone lead byte at the end", "a\x82", "a\xEF\xBF\xBD"},
      {"a lead byte before a byte that is no trail", "\x82\x20", "\xEF\xBF\xBD "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8_from_cp932(c.cp932), c.utf8);
  }
}

}  // namespace
}  // namespace text
