// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_CLOCK_H_
#define KAV_FORMATTER_CLOCK_H_

#include <ctime>
#include <optional>

namespace kavrile7 {

// The current time in the system's local time zone, normalised as build_date_text()
// wants it (tm_year from 1900, tm_mon 0 to 11, tm_wday 0 to 6, Sunday 0); nothing when
// the clock cannot be read or expressed in local time.
std::optional<std::tm> local_time_now();

}  // namespace kavrile7

#endif  // KAV_FORMATTER_CLOCK_H_
