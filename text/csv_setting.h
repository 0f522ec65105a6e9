// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CSV_SETTING_H_
#define KAV_TEXT_CSV_SETTING_H_

#include <cstdint>

namespace text {

// How the data file's fields are read.
enum class CsvMode : std::uint8_t {
  Off,            // split at every delimiter; code q drops every double quote
  Rfc4180,        // quoted fields as RFC 4180 writes them (see text/csv.h)
  Rfc4180Header,  // the same, and the first record (a header row) is skipped
};

// Name of the environment variable that selects the CSV reading.
inline constexpr const char kCsvVariable[] = "KAV_CSV";

// What the variable says: a mode, or that its value names none.
struct CsvSetting {
  CsvMode mode = CsvMode::Off;
  // False when the value is none of the accepted ones; mode is then Off.
  bool known = true;
};

// The setting named by the value of the CSV variable (null when it is not set): Off for
// none, an empty value or "0"; Rfc4180 for "1"; Rfc4180Header for "header" in any case
// of its ASCII letters. Any other value (" 1", "01", "yes") is not known.
CsvSetting csv_from_setting(const char* value);

}  // namespace text

#endif  // KAV_TEXT_CSV_SETTING_H_
