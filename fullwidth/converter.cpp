#include "fullwidth/converter.h"

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "fullwidth/full_width_pass.h"
#include "fullwidth/space_pass.h"

namespace fullwidth {
namespace {

// "%s が見つかりません。\n" with the path in place of %s, written as bytes: the path is
// never taken as a format.
sjis::Failure not_found(std::string_view path) {
  std::string message(path);
  // " が見つかりません。\n"
  message +=
      " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
      "B\n";
  return sjis::Failure{std::move(message), sjis::ExitStatus::Failure, path.size()};
}

// The phases of a run in order; the first failure ends it.
std::optional<sjis::Failure> convert_file(int argc, const char* const* argv,
                                          const sjis::CodePage& code_page,
                                          const sjis::ByteSink& standard_output,
                                          sjis::ByteWriter& out) {
  const sjis::Outcome<ConverterSettings> settings = parse_command_line(argc, argv);
  if (!settings.ok()) return settings.failure();
  sjis::InputFile file;
  if (!file.open(settings.value().text_file)) return not_found(settings.value().text_file);
  // A text file that is also standard output ("Kavzuno7 3 t f.txt >> f.txt") would read
  // what the run has just written, for ever: refused before the first byte.
  const std::optional<sjis::FileIdentity> text = sjis::regular_file_open_at(file.fd());
  if (text && text == standard_output.regular_file()) {
    return sjis::Failure{"", sjis::ExitStatus::Failure};
  }
  sjis::FdSource source(file.fd());
  return convert_text(settings.value(), code_page, source, out);
}

sjis::ExitStatus run_phases(int argc, const char* const* argv, sjis::ByteSink& standard_output) {
  sjis::ByteWriter out(standard_output, sjis::FileMode::Text);
  const sjis::CodePage& code_page = sjis::code_page_from_environment();
  const std::optional<sjis::Failure> failure =
      convert_file(argc, argv, code_page, standard_output, out);
  if (failure) {
    // The first problem decides the status, even when its message cannot be written.
    sjis::write_failure(out, *failure, code_page);
    out.flush();
    return failure->status;
  }
  return out.flush() ? sjis::ExitStatus::Success : sjis::ExitStatus::Failure;
}

}  // namespace

std::optional<sjis::Failure> convert_text(const ConverterSettings& settings,
                                          const sjis::CodePage& code_page, sjis::ByteSource& source,
                                          sjis::ByteWriter& out) {
  sjis::ByteReader in(source, sjis::FileMode::Text);
  // A path that opens but cannot be read counts as one that cannot be opened; nothing has
  // been written yet.
  if (in.peek_chunk().empty() && in.error()) return not_found(settings.text_file);
  switch (settings.mode) {
    case ConverterMode::ItemNames:
      convert_item_names(code_page, in, out);
      break;
    case ConverterMode::Fields:
      convert_fields(code_page, settings.delimiter, settings.quote_mode, in, out);
      break;
    case ConverterMode::SpaceCorrection:
      correct_spaces(code_page, in, out);
      break;
  }
  // A text cut short is not a converted file, even though its start has been written.
  if (in.error()) return sjis::Failure{"", sjis::ExitStatus::Failure};
  return std::nullopt;
}

int run(int argc, const char* const* argv, sjis::ByteSink& standard_output) {
  sjis::prepare_standard_streams();
  try {
    return static_cast<int>(run_phases(argc, argv, standard_output));
  } catch (const std::bad_alloc&) {
    // Memory ran out: the run fails like any other, with nothing printed.
    return static_cast<int>(sjis::ExitStatus::Failure);
  }
}

}  // namespace fullwidth
