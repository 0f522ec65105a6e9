// SPDX-License-Identifier: MIT
#include "fullwidth/converter.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "fullwidth/csv_fields.h"
#include "fullwidth/full_width_pass.h"
#include "fullwidth/space_pass.h"
#include "platform/input_text.h"

namespace fullwidth {
namespace {

// "%s が見つかりません。\n" with the path in place of %s, written as bytes: the path is
// never taken as a format.
platform::Failure not_found(std::string_view path) {
  std::string message(path);
  // " が見つかりません。\n"
  message +=
      " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
      "B\n";
  return platform::Failure{std::move(message), platform::ExitStatus::Failure, path.size()};
}

// "環境変数KAV_CODEPAGEの値に間違いがあります。\n指定できる値は932、936、949、950、1252、65001、
// utf8、utf-8です。\n": the code page variable names no code page that the programs know.
constexpr std::string_view kCodePageMessage =
    "\x8A\xC2\x8B\xAB\x95\xCF\x90\x94KAV_CODEPAGE\x82\xCC\x92\x6C\x82\xC9\x8A\xD4\x88\xE1"
    "\x82\xA2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81\x42\n"
    "\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\x92\x6C\x82\xCD"
    "932\x81\x41"
    "936\x81\x41"
    "949\x81\x41"
    "950\x81\x41"
    "1252\x81\x41"
    "65001\x81\x41"
    "utf8\x81\x41"
    "utf-8\x82\xC5\x82\xB7\x81\x42\n";

// "環境変数KAV_CSVの値に間違いがあります。\n指定できる値は0、1、headerです。\n": the CSV
// variable names no reading that the programs know.
constexpr std::string_view kCsvSettingMessage =
    "\x8A\xC2\x8B\xAB\x95\xCF\x90\x94KAV_CSV\x82\xCC\x92\x6C\x82\xC9\x8A\xD4\x88\xE1\x82\xA2"
    "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81\x42\n"
    "\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\x92\x6C\x82\xCD"
    "0\x81\x41"
    "1\x81\x41"
    "header\x82\xC5\x82\xB7\x81\x42\n";

// "環境変数KAV_CLUSTER_WIDTHの値に間違いがあります。\n指定できる値は0、1です。\n": the
// cluster width variable names no width setting that the programs know.
constexpr std::string_view kClusterWidthMessage =
    "\x8A\xC2\x8B\xAB\x95\xCF\x90\x94KAV_CLUSTER_WIDTH\x82\xCC\x92\x6C\x82\xC9\x8A\xD4\x88"
    "\xE1\x82\xA2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81\x42\n"
    "\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\x92\x6C\x82\xCD"
    "0\x81\x41"
    "1\x82\xC5\x82\xB7\x81\x42\n";

// "テキストファイルの%d行目で始まる項目の引用符が閉じていません。\n" with the line number.
platform::Failure open_quote(std::int64_t line) {
  std::string message = "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC";
  message += std::to_string(line);
  message +=
      "\x8D\x73\x96\xDA\x82\xC5\x8E\x6E\x82\xDC\x82\xE9\x8D\x80\x96\xDA\x82\xCC\x88\xF8\x97\x70"
      "\x95\x84\x82\xAA\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";
  return platform::Failure{std::move(message), platform::ExitStatus::Failure};
}

// The phases of a run in order; the first failure ends it.
std::optional<platform::Failure> convert_file(int argc, const char* const* argv,
                                              const text::CodePageSetting& setting,
                                              const text::CsvSetting& csv,
                                              const platform::ByteSink& standard_output,
                                              platform::ByteWriter& out) {
  const text::CodePage& code_page = *setting.code_page;
  platform::Outcome<ConverterSettings> settings = parse_command_line(argc, argv);
  if (!settings.ok()) return settings.failure();
  // A code page that the run does not know would read the text wrong, and a reading of
  // the fields that it does not know would convert them wrong: nothing is read.
  if (!setting.known) return platform::Failure{std::string(kCodePageMessage)};
  if (!csv.known) return platform::Failure{std::string(kCsvSettingMessage)};
  if (!setting.cluster_width_known) return platform::Failure{std::string(kClusterWidthMessage)};
  if (csv.mode != text::CsvMode::Off) {
    settings.value().csv = true;
    settings.value().quote_mode = false;
  }
  platform::InputFile file;
  if (!file.open(settings.value().text_file, code_page)) {
    return not_found(settings.value().text_file);
  }
  // A text file that is also standard output ("Kavzuno7 3 t f.txt >> f.txt") would read
  // what the run has just written, for ever: refused before the first byte.
  if (standard_output.lands_in_file_open_at(file.fd())) {
    return platform::Failure{"", platform::ExitStatus::Failure};
  }
  platform::InputText input(file.fd(), code_page, /*skip_mark=*/false);
  return convert_text(settings.value(), code_page, input.source(), out);
}

platform::ExitStatus run_phases(int argc, const char* const* argv,
                                const text::CodePageSetting& setting,
                                const text::CsvSetting& csv, platform::ByteSink& standard_output) {
  platform::ByteWriter out(standard_output, platform::FileMode::Text);
  const std::optional<platform::Failure> failure =
      convert_file(argc, argv, setting, csv, standard_output, out);
  if (failure) {
    // The first problem decides the status, even when its message cannot be written.
    platform::write_failure(out, *failure, *setting.code_page);
    out.flush();
    return failure->status;
  }
  return out.flush() ? platform::ExitStatus::Success : platform::ExitStatus::Failure;
}

}  // namespace

std::optional<platform::Failure> convert_text(const ConverterSettings& settings,
                                              const text::CodePage& code_page,
                                              platform::ByteSource& source,
                                              platform::ByteWriter& out) {
  platform::ByteReader in(source, platform::FileMode::Text);
  // A path that opens but cannot be read counts as one that cannot be opened; nothing has
  // been written yet.
  if (in.peek_chunk().empty() && in.error()) return not_found(settings.text_file);
  switch (settings.mode) {
    case ConverterMode::ItemNames:
      convert_item_names(code_page, in, out);
      break;
    case ConverterMode::Fields:
      if (settings.csv) {
        const std::int64_t open = convert_csv_fields(code_page, settings.delimiter, in, out);
        if (in.error()) break;
        if (open > 0) return open_quote(open);
      } else {
        convert_fields(code_page, settings.delimiter, settings.quote_mode, in, out);
      }
      break;
    case ConverterMode::SpaceCorrection:
      correct_spaces(code_page, in, out);
      break;
  }
  // A text cut short is not a converted file, even though its start has been written.
  if (in.error()) return platform::Failure{"", platform::ExitStatus::Failure};
  return std::nullopt;
}

int run(int argc, const char* const* argv, const text::CodePageSetting& setting,
        platform::ByteSink& standard_output, const text::CsvSetting& csv) {
  platform::prepare_standard_streams();
  try {
    return static_cast<int>(run_phases(argc, argv, setting, csv, standard_output));
  } catch (const std::bad_alloc&) {
    // Memory ran out: the run fails like any other, with nothing printed.
    return static_cast<int>(platform::ExitStatus::Failure);
  }
}

}  // namespace fullwidth
