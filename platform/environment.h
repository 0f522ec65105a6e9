// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_ENVIRONMENT_H_
#define KAV_PLATFORM_ENVIRONMENT_H_

#include <optional>
#include <string>

#include "text/code_page.h"
#include "text/csv_setting.h"

namespace platform {

// The value of the environment variable name (ASCII), or none when it is not set. On
// POSIX its bytes as they stand. On Windows its text as Windows holds it (UTF-16), as
// UTF-8: never through the ANSI code page, whose best fit makes look-alikes of other
// characters (full-width digits read as digits).
std::optional<std::string> environment_variable(const char* name);

// The code page setting of a run, from text::kCodePageVariable,
// text::kAmbiguousWidthVariable and text::kClusterWidthVariable (see
// text::code_page_from_setting); for the programs' start-up, which reads it once.
text::CodePageSetting code_page_from_environment();

// The CSV reading of a run, from text::kCsvVariable (see text::csv_from_setting); read
// once at start-up as well.
text::CsvSetting csv_from_environment();

}  // namespace platform

#endif  // KAV_PLATFORM_ENVIRONMENT_H_
