// SPDX-License-Identifier: MIT
#include "fullwidth/csv_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "fullwidth/converter.h"

namespace fullwidth {
namespace {

std::string convert(const std::string& in, int code_page, std::optional<unsigned char> delimiter,
                    std::int64_t* open = nullptr) {
  platform::StringSource source(in, 2);  // pieces of two bytes: quotes and kana cut
  platform::ByteReader reader(source, platform::FileMode::Binary);
  platform::StringSink sink;
  platform::ByteWriter out(sink, platform::FileMode::Binary);
  const std::int64_t line =
      convert_csv_fields(text::code_page_by_number(code_page), delimiter, reader, out);
  if (open != nullptr) *open = line;
  EXPECT_TRUE(out.flush());
  return sink.bytes();
}

// The fields' text to full width, the structure as it stands: read back as CSV, the same
// records, each field converted.
TEST(CsvFieldsTest, TextToFullWidthStructureKept) {
  const struct {
    const char* what;
    int code_page;
    std::optional<unsigned char> delimiter;
    std::string in;
    std::string out;
  } cases[] = {
      // "ａ，ｂ",ｃ: the quoted comma is text, the other one ends the field.
      {"a comma of the text", 932, ',', "\"a,b\",c\n", "\"\x82\x81\x81\x43\x82\x82\",\x82\x83\n"},
      // "Ｓａｙ　”ｈｉ”": a pair of quotes is one quote of the text, one full-width quote.
      {"doubled quotes", 932, ',', "\"Say \"\"hi\"\"\"\n",
       "\"\x82\x72\x82\x81\x82\x99\x81\x40\x81\x68\x82\x88\x82\x89\x81\x68\"\n"},
      {"a line end inside quotes", 932, ',', "\"a\nb\",c\n", "\"\x82\x81\n\x82\x82\",\x82\x83\n"},
      {"empty quoted fields", 932, ',', "\"\",\"\"\n", "\"\",\"\"\n"},
      // ａ”ｂ: a quote inside an unquoted field is text.
      {"a quote inside an unquoted field", 932, ',', "a\"b\n", "\x82\x81\x81\x68\x82\x82\n"},
      // "ａ"ｂ: text after the closing quote, converted where it stands.
      {"text after a closing quote", 932, ',', "\"a\"b\n", "\"\x82\x81\"\x82\x82\n"},
      {"the tab delimiter", 932, '\t', "\"a\tb\"\tc\n", "\"\x82\x81\t\x82\x82\"\t\x82\x83\n"},
      {"no delimiter: one field a line", 932, std::nullopt, "\"a,b\",c\n",
       "\"\x82\x81\x81\x43\x82\x82\"\x81\x43\x82\x83\n"},
      {"a double-byte character is copied", 932, ',', "\"\x83\x7C,\"\n", "\"\x83\x7C\x81\x43\"\n"},
      // Under UTF-8: the byte order mark copied, the first field still quoted; ｶ to カ.
      {"UTF-8", 65001, ',', "\xEF\xBB\xBF\"\xEF\xBD\xB6,\"\"x\"\"\"\n",
       "\xEF\xBB\xBF\"\xE3\x82\xAB\xEF\xBC\x8C\xE2\x80\x9D\xEF\xBD\x98\xE2\x80\x9D\"\n"},
      // They are text of the first field, which then is not quoted: its quotes are text.
      {"UTF-8: bytes that only begin like the mark", 65001, ',', "\xEF\xBB\"x\"\n",
       "\xEF\xBB\xE2\x80\x9D\xEF\xBD\x98\xE2\x80\x9D\n"},
      // A keycap stays as it stands; the start of one that a delimiter or the end cuts
      // off is a digit converted and the rest as it stands.
      {"UTF-8: keycaps", 65001, ',', "\"1\xEF\xB8\x8F\xE2\x83\xA3\",2\xEF\xB8,#",
       "\"1\xEF\xB8\x8F\xE2\x83\xA3\",\xEF\xBC\x92\xEF\xB8,\xEF\xBC\x83"},
      {"without full-width forms the text is copied", 1252, ',',
       "\"Say \"\"hi\"\", a\nb\",c\"d\n", "\"Say \"\"hi\"\", a\nb\",c\"d\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::int64_t open = -1;
    EXPECT_EQ(convert(c.in, c.code_page, c.delimiter, &open), c.out);
    EXPECT_EQ(open, 0);
  }
}

// A quote left open: the text converted to its end, then a message with the line where
// the field began and exit status 1.
TEST(CsvFieldsTest, QuoteLeftOpenFailsAfterTheText) {
  ConverterSettings settings;
  settings.mode = ConverterMode::Fields;
  settings.delimiter = ',';
  settings.csv = true;
  settings.text_file = "in.txt";
  platform::StringSource source("a\r\nb,\"c\r\nd");
  platform::StringSink sink;
  platform::ByteWriter out(sink, platform::FileMode::Text);
  const auto failure = convert_text(settings, text::code_page_by_number(932), source, out);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->status, platform::ExitStatus::Failure);
  // テキストファイルの2行目で…
  EXPECT_EQ(failure->message.substr(0, 19), "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x74\x83\x40\x83\x43"
                                            "\x83\x8B\x82\xCC" "2");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes(), "\x82\x81\r\n\x82\x82,\"\x82\x83\r\n\x82\x84");
}

}  // namespace
}  // namespace fullwidth
