// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_OPTIONS_H_
#define KAV_PRINTER_OPTIONS_H_

#include <string>
#include <string_view>

namespace kavprint {

// Paper sizes in points, portrait.
struct Paper {
  std::string_view name;
  double width;
  double height;
};
inline constexpr Paper kA4 = {"a4", 595.276, 841.890};
inline constexpr Paper kLetter = {"letter", 612.0, 792.0};

enum class Orientation { Auto, Portrait, Landscape };

// What one run was asked to do, from its command line and environment.
struct Options {
  std::string input;   // the listing; empty: standard input
  std::string output;  // the PDF; empty: standard output
  Paper paper = kA4;
  Orientation orientation = Orientation::Auto;
  double font_size = 0;  // points; 0: the largest that fits, at most 10
  long code_page = 932;  // as KAV_CODEPAGE gives it, or -c / -u
  bool narrow_ambiguous = false;
  bool cluster_width = false;  // KAV_CLUSTER_WIDTH=1: cells of clusters as terminals give them
  std::string temporary_directory;  // TMPDIR, for a copy of a piped listing; empty: the system's
  bool help = false;
  bool version = false;
};

// The environment variables that the options start from.
struct Environment {
  const char* code_page = nullptr;        // KAV_CODEPAGE
  const char* ambiguous_width = nullptr;  // KAV_AMBIGUOUS_WIDTH
  const char* temporary_directory = nullptr;  // TMPDIR
  const char* cluster_width = nullptr;        // KAV_CLUSTER_WIDTH
};

// The options of argv[1..argc-1], after the environment's code page and width setting.
// Options come before the listing; "--" ends them and "-" is standard input. On a
// mistake, returns false with error holding the message (English, no program name, no
// line end).
bool parse_options(int argc, const char* const* argv, const Environment& environment,
                   Options& options, std::string& error);

// The text of -h, ending in a line end.
std::string_view usage_text();

}  // namespace kavprint

#endif  // KAV_PRINTER_OPTIONS_H_
