// SPDX-License-Identifier: MIT
#include "fullwidth/converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fullwidth {
namespace {

const text::CodePage& cp932() { return text::code_page_by_number(932); }

// " が見つかりません。" after the path, then the line end.
const std::string kNotFound =
    " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";

ConverterSettings settings_for(ConverterMode mode, std::optional<unsigned char> delimiter = ',') {
  ConverterSettings settings;
  settings.mode = mode;
  settings.delimiter = delimiter;
  settings.text_file = "in.txt";
  return settings;
}

TEST(ConvertTextTest, RunsThePassOfTheMode) {
  // The same text through each mode, read and written as text files.
  const std::string in = "a  b,c\r\nd\tef\r\n\x1A  ignored";
  const struct {
    ConverterMode mode;
    std::string out;
  } cases[] = {
      // ａ　　ｂ，ｃ / ｄ then the rest of the line.
      {ConverterMode::ItemNames,
       "\x82\x81\x81\x40\x81\x40\x82\x82\x81\x43\x82\x83\r\n\x82\x84\tef\r\n"},
      // ａ　　ｂ,ｃ / ｄ TAB ｅｆ
      {ConverterMode::Fields,
       "\x82\x81\x81\x40\x81\x40\x82\x82,\x82\x83\r\n\x82\x84\t\x82\x85\x82\x86\r\n"},
      {ConverterMode::SpaceCorrection,
       "a\x81\x40"
       "b,c\r\nd\tef\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode));
    platform::StringSource source(in);
    platform::StringSink sink;
    platform::ByteWriter out(sink, platform::FileMode::Text);
    EXPECT_FALSE(convert_text(settings_for(c.mode), cp932(), source, out).has_value());
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(sink.bytes(), c.out);
  }
}

TEST(ConvertTextTest, TextThatCannotBeReadCountsAsNotFound) {
  platform::StringSource source("abc", 100, 0);
  platform::StringSink sink;
  platform::ByteWriter out(sink, platform::FileMode::Text);
  const std::optional<platform::Failure> failure =
      convert_text(settings_for(ConverterMode::Fields), cp932(), source, out);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->status, platform::ExitStatus::Failure);
  EXPECT_EQ(failure->message, "in.txt" + kNotFound + "\n");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes(), "");
}

TEST(ConvertTextTest, ReadErrorInTheMiddleFailsAfterTheConvertedStart) {
  for (ConverterMode mode :
       {ConverterMode::ItemNames, ConverterMode::Fields, ConverterMode::SpaceCorrection}) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
    platform::StringSource source("xy\nxy\nxy\n", 3, 6);
    platform::StringSink sink;
    platform::ByteWriter out(sink, platform::FileMode::Binary);
    const std::optional<platform::Failure> failure =
        convert_text(settings_for(mode), cp932(), source, out);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->status, platform::ExitStatus::Failure);
    EXPECT_EQ(failure->message, "");
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(sink.bytes().back(), '\n');  // two lines were converted before the error
  }
}

TEST(ConvertTextTest, EmptyTextGivesNoOutput) {
  platform::StringSource source("");
  platform::StringSink sink;
  platform::ByteWriter out(sink, platform::FileMode::Text);
  EXPECT_FALSE(convert_text(settings_for(ConverterMode::ItemNames), cp932(), source, out));
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink.bytes(), "");
}

// The text stream writes each LF as CR LF.
std::string with_crlf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

platform::ExitStatus run_with(std::vector<const char*> args, platform::StringSink& sink,
                              const text::CodePageSetting& setting = {&cp932(), true}) {
  args.insert(args.begin(), "Kavzuno7");
  return static_cast<platform::ExitStatus>(
      run(static_cast<int>(args.size()), args.data(), setting, sink));
}

TEST(ConverterRunTest, UsageTextAndStatus255ForTooFewArguments) {
  platform::StringSink sink;
  EXPECT_EQ(run_with({"1", "t"}, sink), platform::ExitStatus::Usage);
  EXPECT_EQ(sink.bytes(), with_crlf(usage_text()));
}

TEST(ConverterRunTest, FileThatCannotBeOpenedWhateverTheMode) {
  const struct {
    const char* mode;
    const char* code;
    const char* path;
  } cases[] = {
      {"1", "t", "no such file.txt"},
      {"x", "Z", "no such file.txt"},
      // The path is written as it was typed, never taken as a format.
      {"2", "q", "%s%n%d"},
      // A directory opens on some systems but cannot be read as a file.
      {"3", "c", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::StringSink sink;
    EXPECT_EQ(run_with({c.mode, c.code, c.path}, sink), platform::ExitStatus::Failure);
    EXPECT_EQ(sink.bytes(), c.path + kNotFound + "\r\n");
  }
}

TEST(ConverterRunTest, FailedWriteKeepsTheStatusOfTheFirstProblem) {
  platform::StringSink sink;
  sink.set_fail(true);
  EXPECT_EQ(run_with({"1"}, sink), platform::ExitStatus::Usage);
  EXPECT_EQ(run_with({"1", "t", "no such file.txt"}, sink), platform::ExitStatus::Failure);
}

// A code page setting that names no code page the run knows is reported before the text
// file is opened (it is missing here), but after the usage text.
TEST(ConverterRunTest, UnknownCodePageSettingIsReportedBeforeTheFile) {
  const text::CodePageSetting unknown = text::code_page_from_setting("utf16");
  ASSERT_FALSE(unknown.known);
  platform::StringSink sink;
  EXPECT_EQ(run_with({"3", "t", "no such file.txt"}, sink, unknown), platform::ExitStatus::Failure);
  // 環境変数KAV_CODEPAGEの値に間違いがあります。 / 指定できる値は932、936、949、950、1252、
  // 65001、utf8、utf-8です。
  EXPECT_EQ(sink.bytes(),
            "\x8A\xC2\x8B\xAB\x95\xCF\x90\x94KAV_CODEPAGE\x82\xCC\x92\x6C\x82\xC9\x8A\xD4"
            "\x88\xE1\x82\xA2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81\x42\r\n"
            "\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\x92\x6C\x82\xCD"
            "932\x81\x41"
            "936\x81\x41"
            "949\x81\x41"
            "950\x81\x41"
            "1252\x81\x41"
            "65001\x81\x41"
            "utf8\x81\x41"
            "utf-8\x82\xC5\x82\xB7\x81\x42\r\n");
  platform::StringSink usage;
  EXPECT_EQ(run_with({"3", "t"}, usage, unknown), platform::ExitStatus::Usage);
  EXPECT_EQ(usage.bytes(), with_crlf(usage_text()));
}

// A cluster width setting that names none is reported before the text file is opened.
TEST(ConverterRunTest, UnknownClusterWidthIsReportedBeforeTheFile) {
  const text::CodePageSetting unknown = text::code_page_from_setting(nullptr, nullptr, "yes");
  ASSERT_FALSE(unknown.cluster_width_known);
  platform::StringSink sink;
  EXPECT_EQ(run_with({"2", "t", "no such file.txt"}, sink, unknown), platform::ExitStatus::Failure);
  // 環境変数KAV_CLUSTER_WIDTHの値に間違いがあります。 / 指定できる値は0、1です。
  EXPECT_EQ(sink.bytes(),
            "\x8A\xC2\x8B\xAB\x95\xCF\x90\x94KAV_CLUSTER_WIDTH\x82\xCC\x92\x6C\x82\xC9"
            "\x8A\xD4\x88\xE1\x82\xA2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81\x42\r\n"
            "\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\x92\x6C\x82\xCD"
            "0\x81\x41"
            "1\x82\xC5\x82\xB7\x81\x42\r\n");
}

}  // namespace
}  // namespace fullwidth
