// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_UCD_FILES_H_
#define KAV_TEXT_UCD_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

// Reading the files of the Unicode Character Database, for the table generators
// (gen_width_table.cpp). Debian's unicode-data package installs them in /usr/share/unicode.
namespace ucd {

inline constexpr std::uint32_t kCodePoints = 0x110000;

// A code point or a range "XXXX..YYYY", as the data files write them.
bool parse_range(const std::string& field, std::uint32_t& first, std::uint32_t& last);

// s without the spaces, tabs and CR around it.
std::string trim(const std::string& s);

// The version that a data file's first line names ("# EastAsianWidth-15.0.0.txt" gives
// "15.0.0"); empty when the file cannot be read or its first line names none.
std::string file_version(const char* path);

// The value of an enumerated property for every code point, from a file of lines
// "range ; value # comment": first the defaults of its "# @missing:" lines and the values
// of its data lines, in the order of the file, over empty. False when the file cannot be
// read or a line holds no range.
bool read_values(const char* path, std::vector<std::string>& value);

// The code points that a file of binary properties (PropList.txt, DerivedCoreProperties.txt,
// emoji-data.txt: lines "range ; Property # comment") lists for property. False when the
// file cannot be read or a line holds no range.
bool read_flags(const char* path, const std::string& property, std::vector<bool>& has);

// The general category ("Cn" where the file has none) and the canonical combining class of
// every code point, from UnicodeData.txt.
bool read_unicode_data(const char* path, std::vector<std::string>& category,
                       std::vector<int>& combining_class);

}  // namespace ucd

#endif  // KAV_TEXT_UCD_FILES_H_
