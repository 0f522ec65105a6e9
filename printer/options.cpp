// SPDX-License-Identifier: MIT
#include "printer/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "printer/page_layout.h"
#include "text/code_page.h"

namespace kavprint {
namespace {

// The code pages listed here are the same as those named in the error messages of parse_options.
constexpr std::string_view kUsage =
    "Usage: kavprint [OPTION]... [LISTING]\n"
    "Prints LISTING, a ruled listing of Kavrile7 or Kavzuno7, to a PDF: every character in\n"
    "the cells that the listing gives it, the box-drawing characters drawn as lines, one\n"
    "page per form feed. Reads standard input when no LISTING is named or it is -.\n"
    "\n"
    "  -o FILE      write the PDF to FILE (default: standard output)\n"
    "  -p PAPER     a4 (default) or letter, in any case\n"
    "  -l, -P       landscape or portrait (default: whichever gives the larger font)\n"
    "  -s POINTS    font size (default: the largest up to 10 at which the widest line\n"
    "               and the longest page fit)\n"
    "  -c CODEPAGE  the listing's code page: 932 (default), 65001 or utf8 (UTF-8), 936,\n"
    "               949, 950 or 1252; the default comes from KAV_CODEPAGE\n"
    "  -u           the same as -c 65001\n"
    "  -n           ambiguous characters are one cell wide, as in a listing made with\n"
    "               KAV_AMBIGUOUS_WIDTH=1 (the default when that is set)\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n";

// A code page as the code page variable names it (a number the programs know, or utf8 or
// utf-8 in any case), so that -c takes what KAV_CODEPAGE takes.
bool parse_code_page(const std::string& value, long& number) {
  // An empty value is turned away before the lookup.
  if (value.empty()) return false;
  // This is the same lookup KAV_CODEPAGE goes through below, so -c and the variable accept the
  // same spellings.
  const text::CodePageSetting setting = text::code_page_from_setting(value.c_str());
  if (!setting.known) return false;
  number = setting.code_page->number;
  return true;
}

// A font size in points: decimal digits with at most one decimal point, nothing else (no
// sign, no space, no exponent, no hexadecimal), from 1 to 1000.
bool parse_points(const std::string& value, double& points) {
  bool digit = false;
  bool point = false;
  // Only digits and a single '.' get past this scan. "10.5", ".5" and "5." pass; "1e2", "+3", " 4"
  // and "1.2.3" do not.
  for (const char c : value) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A lone "." has no digit. Values longer than 20 characters are turned away before conversion.
  if (!digit || value.size() > 20) return false;
  const double v = std::strtod(value.c_str(), nullptr);
  // The range is checked after conversion: ".5" gives 0.5 and "1000.1" goes past 1000, so both
  // fail.
  if (!(v >= 1 && v <= 1000)) return false;
  points = v;
  return true;
}

}  // namespace

bool parse_options(int argc, const char* const* argv, const Environment& environment,
                   Options& options, std::string& error) {
  // Set before the loop, so -n can only turn it on. KAV_AMBIGUOUS_WIDTH must be exactly "1"; "0",
  // "yes" or unset leave it off.
  options.narrow_ambiguous = environment.ambiguous_width != nullptr &&
                             std::string_view(environment.ambiguous_width) == "1";
  if (environment.temporary_directory != nullptr) {
    options.temporary_directory = environment.temporary_directory;
  }
  bool code_page_given = false;  // by -c or -u, which the environment does not override
  // i is declared outside the loop so that afterwards it points at the first argument that is not
  // an option.
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // A lone "-", an empty argument or any word that does not start with '-' ends the options and
    // is left for the listing.
    if (arg == "-" || arg.empty() || arg[0] != '-') break;
    if (arg == "--help") {
      options.help = true;
      return true;
    }
    if (arg == "--version") {
      options.version = true;
      return true;
    }
    // Only --help and --version are long options; any other "--" word is an error and is not read
    // as letters.
    if (arg.substr(0, 2) == "--") {
      error = "unknown option " + std::string(arg);
      return false;
    }
    // A cluster of one-letter options; one that takes a value takes the rest of the
    // argument or the next one.
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const char letter = arg[k];
      std::string value;
      // "-s9" takes "9" from the rest of the argument. "-ls 9" sets landscape, then takes "9" from
      // the next argument and moves i past it.
      if (letter == 'o' || letter == 'p' || letter == 's' || letter == 'c') {
        if (k + 1 < arg.size()) {
          value = std::string(arg.substr(k + 1));
        } else if (i + 1 < argc) {
          value = argv[++i];
        } else {
          error = std::string("option -") + letter + " needs a value";
          return false;
        }
        // Moving k to the end stops the cluster, since the value used the letters that were left.
        k = arg.size();
      }
      switch (letter) {
        case 'o':
          // An empty name would mean standard output, which a script's unset variable
          // should not pick.
          if (value.empty()) {
            error = "option -o needs a file name";
            return false;
          }
          options.output = value;
          break;
        case 'p':
          // Paper names are compared ignoring ASCII case, so "A4" and "LETTER" are accepted.
          if (text::equal_ignoring_ascii_case(value, kA4.name)) {
            options.paper = kA4;
          } else if (text::equal_ignoring_ascii_case(value, kLetter.name)) {
            options.paper = kLetter;
          } else {
            error = "unknown paper " + value + " (a4 or letter)";
            return false;
          }
          break;
        case 's':
          if (!parse_points(value, options.font_size)) {
            error = "font size " + value + " is not a decimal number of points from 1 to 1000";
            return false;
          }
          break;
        case 'c':
          if (!parse_code_page(value, options.code_page)) {
            error = "unknown code page " + value +
                    " (932, 936, 949, 950, 1252, 65001, utf8 or utf-8)";
            return false;
          }
          code_page_given = true;
          break;
        // -c and -u set the same fields, so whichever comes last wins.
        case 'u':
          options.code_page = 65001;
          code_page_given = true;
          break;
        case 'n':
          options.narrow_ambiguous = true;
          break;
        case 'l':
          options.orientation = Orientation::Landscape;
          break;
        case 'P':
          options.orientation = Orientation::Portrait;
          break;
        // -h returns at once; letters after it and later arguments are not checked.
        case 'h':
          options.help = true;
          return true;
        default:
          error = std::string("unknown option -") + letter;
          return false;
      }
    }
  }
  // The first argument that is not an option is the listing. An empty one is an error, whereas "-"
  // is cleared below to mean standard input.
  if (i < argc) {
    options.input = argv[i++];
    if (options.input.empty()) {
      error = "the listing's name is empty";
      return false;
    }
  }
  if (options.input == "-") options.input.clear();
  // Any argument left after the listing is refused.
  if (i < argc) {
    error = "only one listing can be printed at a time";
    return false;
  }
  // The environment's code page counts only where the command line gives none, so that
  // -c and -u work whatever it says.
  if (!code_page_given) {
    // An unknown value stops the run with a message naming the variable and its value.
    const text::CodePageSetting setting = text::code_page_from_setting(environment.code_page);
    if (!setting.known) {
      error = std::string(text::kCodePageVariable) + "=" + environment.code_page +
              " names no code page; use 932, 936, 949, 950, 1252, 65001, utf8 or utf-8";
      return false;
    }
    options.code_page = setting.code_page->number;
  }
  // Only the cluster width is passed, so this call checks that variable alone.
  const text::CodePageSetting widths =
      text::code_page_from_setting(nullptr, nullptr, environment.cluster_width);
  if (!widths.cluster_width_known) {
    error = std::string(text::kClusterWidthVariable) + "=" + environment.cluster_width +
            " is no width setting; use 0 or 1";
    return false;
  }
  // Once the value is accepted, only exactly "1" turns cluster widths on.
  options.cluster_width = environment.cluster_width != nullptr &&
                          std::string_view(environment.cluster_width) == "1";
  // The names are compared as strings. With no -o the output is empty and this check does not
  // apply.
  if (!options.output.empty() && options.output == options.input) {
    error = "the PDF would overwrite the listing " + options.input;
    return false;
  }
  // Checked once the paper is known, which may come after the size.
  if (options.font_size > largest_size_for(options.paper)) {
    char text[120];
    std::snprintf(text, sizeof text, "font size %g is too large for %.*s paper (at most %.0f)",
                  options.font_size, static_cast<int>(options.paper.name.size()),
                  options.paper.name.data(), std::floor(largest_size_for(options.paper)));
    error = text;
    return false;
  }
  return true;
}

std::string_view usage_text() { return kUsage; }

}  // namespace kavprint
