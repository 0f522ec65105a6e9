// SPDX-License-Identifier: MIT
#include "formatter/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/messages.h"

namespace kavrile7 {
namespace {

text::CodePageSetting cp932() { return {&text::code_page_by_number(932), true}; }

std::vector<std::string> usage_lines() {
  std::vector<std::string> lines;
  const std::string_view text = usage_text();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));  // an unterminated last line
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string with_crlf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(CommandLineTest, UsageTextHasItsFixedShape) {
  const std::vector<std::string> lines = usage_lines();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(usage_text().back(), '\n');
  EXPECT_EQ(lines[0], "");
  // 使い方, two half-width spaces, Kavrile7.
  EXPECT_NE(lines[1].find("\x8E\x67\x82\xA2\x95\xFB  Kavrile7 "), std::string::npos);
  EXPECT_EQ(lines[2], " " + std::string(69, '-') + "2002/3/8-");
  EXPECT_EQ(lines[21], " " + std::string(78, '-'));
  for (const int n : {11, 16, 17}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(lines[n - 1].find_first_not_of(' '), 17u);
  }
  // "   （例）" and eight spaces, so that 顧客番号 lines up with the names below it.
  EXPECT_EQ(lines[14].substr(0, 21), "   \x81\x69\x97\xE1\x81\x6A        \x8C\xDA\x8B\x71");
  EXPECT_EQ(lines[14].find("\x8C\xDA"), lines[15].find("\x8C\xDA"));
  // A full-width space, then a half-width one.
  EXPECT_EQ(lines[18].substr(0, 4), "\x81\x40 \x8B");
  EXPECT_NE(lines[13].find("1\x81\x60"
                           "100"),
            std::string::npos);  // 1～100
  EXPECT_EQ(usage_text().find('\t'), std::string_view::npos);
  EXPECT_EQ(usage_text().find('\r'), std::string_view::npos);
}

TEST(CommandLineTest, FewerThanFourArgumentsPrintTheUsage) {
  const std::vector<const char*> args = {"Kavrile7", "h.txt", "f.txt", "d.txt", "P"};
  for (const int argc : {1, 2, 4}) {
    SCOPED_TRACE(argc);
    platform::StringSink out;
    EXPECT_EQ(run(argc, args.data(), cp932(), out), 255);
    EXPECT_EQ(out.bytes(), with_crlf(usage_text()));
  }
}

TEST(CommandLineTest, UsageTextThatCannotBeWrittenKeepsItsStatus) {
  const char* const args[] = {"Kavrile7"};
  platform::StringSink out;
  out.set_fail(true);
  EXPECT_EQ(run(1, args, cp932(), out), 255);
}

// A CSV setting that names no reading is told before any file is opened, after the
// usage text's test and the code page's.
TEST(CommandLineTest, UnknownCsvSettingIsReportedBeforeTheFiles) {
  const char* const args[] = {"Kavrile7", "no such heading", "no such format", "no such data", "P"};
  const text::CsvSetting unknown = text::csv_from_setting("yes");
  platform::StringSink out;
  EXPECT_EQ(run(5, args, cp932(), out, unknown), 1);
  EXPECT_EQ(out.bytes(), with_crlf(kCsvSettingMessage));
  platform::StringSink usage;
  EXPECT_EQ(run(2, args, cp932(), usage, unknown), 255);
  EXPECT_EQ(usage.bytes(), with_crlf(usage_text()));
  // An unknown code page is told first.
  platform::StringSink both;
  EXPECT_EQ(run(5, args, text::code_page_from_setting("65000"), both, unknown), 1);
  EXPECT_EQ(both.bytes(), with_crlf(kCodePageMessage));
}

// A cluster width setting that names none is told before any file is opened, after the
// CSV setting's.
TEST(CommandLineTest, UnknownClusterWidthIsReportedBeforeTheFiles) {
  const char* const args[] = {"Kavrile7", "no such heading", "no such format", "no such data", "P"};
  const text::CodePageSetting unknown = text::code_page_from_setting("65001", nullptr, "2");
  platform::StringSink out;
  EXPECT_EQ(run(5, args, unknown, out), 1);
  // 環境変数KAV_CLUSTER_WIDTHの値に間違いがあります｡ / 指定できる値は0､1です｡
  EXPECT_EQ(out.bytes(),
            "\xE7\x92\xB0\xE5\xA2\x83\xE5\xA4\x89\xE6\x95\xB0KAV_CLUSTER_WIDTH\xE3\x81\xAE"
            "\xE5\x80\xA4\xE3\x81\xAB\xE9\x96\x93\xE9\x81\x95\xE3\x81\x84\xE3\x81\x8C\xE3\x81\x82"
            "\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x99\xEF\xBD\xA1\r\n"
            "\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\xA7\xE3\x81\x8D\xE3\x82\x8B\xE5\x80\xA4\xE3\x81\xAF"
            "0\xEF\xBD\xA4"
            "1\xE3\x81\xA7\xE3\x81\x99\xEF\xBD\xA1\r\n");
  platform::StringSink csv_first;
  EXPECT_EQ(run(5, args, unknown, csv_first, text::csv_from_setting("yes")), 1);
  EXPECT_EQ(csv_first.bytes(), with_crlf(text::own_text(*unknown.code_page, kCsvSettingMessage)));
}

TEST(CommandLineTest, MissingDataFileIsReportedFirst) {
  // Every file is missing; only the data file, argument 3, is named.
  const char* const args[] = {"Kavrile7", "no such heading", "no such format", "no such data", "P"};
  platform::StringSink out;
  EXPECT_EQ(run(5, args, cp932(), out), 1);
  EXPECT_EQ(out.bytes(), with_crlf("no such data" + std::string(kNotFoundSuffix)));
}

// A code page setting that names no code page the run knows is reported before any file
// is opened (every file here is missing), but after the usage text.
TEST(CommandLineTest, UnknownCodePageSettingIsReportedBeforeTheFiles) {
  const char* const args[] = {"Kavrile7", "no such heading", "no such format", "no such data", "P"};
  const text::CodePageSetting unknown = text::code_page_from_setting("65000");
  ASSERT_FALSE(unknown.known);
  platform::StringSink out;
  EXPECT_EQ(run(5, args, unknown, out), 1);
  EXPECT_EQ(out.bytes(), with_crlf(kCodePageMessage));
  platform::StringSink usage;
  EXPECT_EQ(run(4, args, unknown, usage), 255);
  EXPECT_EQ(usage.bytes(), with_crlf(usage_text()));
}

}  // namespace
}  // namespace kavrile7
