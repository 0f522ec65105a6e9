// SPDX-License-Identifier: MIT
#include "platform/environment.h"

namespace platform {

text::CodePageSetting code_page_from_environment() {
  // An unset variable becomes a null pointer, so code_page_from_setting can tell it apart from one
  // set to an empty value.
  const std::optional<std::string> code_page = environment_variable(text::kCodePageVariable);
  const std::optional<std::string> ambiguous = environment_variable(text::kAmbiguousWidthVariable);
  const std::optional<std::string> clusters = environment_variable(text::kClusterWidthVariable);
  return text::code_page_from_setting(code_page ? code_page->c_str() : nullptr,
                                      ambiguous ? ambiguous->c_str() : nullptr,
                                      clusters ? clusters->c_str() : nullptr);
}

text::CsvSetting csv_from_environment() {
  // An unset variable is passed as null here as well, not as an empty text.
  const std::optional<std::string> csv = environment_variable(text::kCsvVariable);
  return text::csv_from_setting(csv ? csv->c_str() : nullptr);
}

}  // namespace platform
