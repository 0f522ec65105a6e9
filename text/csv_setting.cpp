// SPDX-License-Identifier: MIT
#include "text/csv_setting.h"

#include <string_view>

namespace text {

CsvSetting csv_from_setting(const char* value) {
  if (value == nullptr) return {};
  const std::string_view text(value);
  // An empty value and "0" both give Off with known left true, the same as an unset variable; "1"
  // alone gives Rfc4180.
  if (text.empty() || text == "0") return {};
  if (text == "1") return {CsvMode::Rfc4180, true};
  constexpr std::string_view kHeader = "header";
  // The length must match first, so "headers" fails before the loop; the loop lowercases only
  // ASCII A-Z and stops at the first byte that differs.
  bool header = text.size() == kHeader.size();
  for (std::size_t i = 0; header && i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    header = c == kHeader[i];
  }
  if (header) return {CsvMode::Rfc4180Header, true};
  // Every other value gives Off marked not known.
  return {CsvMode::Off, false};
}

}  // namespace text
