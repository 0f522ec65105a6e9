// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CODE_PAGE_H_
#define KAV_TEXT_CODE_PAGE_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace text {

// Membership of one byte value in the byte sets that the classifier tests.
enum ByteSet : std::uint8_t {
  kPrintable = 1 << 0,  // 20-7E, on every code page
  kKana = 1 << 1,       // half-width kana, A1-DF on code page 932 only
  kLead = 1 << 2,       // first byte of a double-byte character
  kTrail = 1 << 3,      // second byte of a double-byte character
  kControl = 1 << 4,    // 00-1F and 7F, on every code page
};

// Number of scanner states: outside after each of the four classes, and inside.
inline constexpr int kScannerStates = 5;

// The code page the programs run under: its byte sets and the scanner's transition
// tables derived from them. Instances are compile-time constants; a run picks one at
// start-up and passes it by reference to every pass.
struct CodePage {
  int number = 0;
  // Bit set of ByteSet values for each byte.
  std::array<std::uint8_t, 256> sets{};
  // Whether the half-width to full-width table applies (code page 932 only).
  bool has_full_width = false;
  // Whether every lead byte is also a trail byte (all but code page 950): then each lead
  // byte flips whether a character is open, and a trail byte that is no lead byte closes
  // any, so that state is known from the bytes after the last such trail byte alone.
  bool leads_are_trails = false;
  // Whether any byte is a lead or trail byte. Without them a character is never open, and
  // no pass needs to look for one (1252, UTF-8).
  bool double_byte = false;
  // next_state[control_marking][state][byte]: the scanner's transition tables.
  std::array<std::array<std::array<std::uint8_t, 256>, kScannerStates>, 2> next_state{};
  // UTF-8 (65001): characters are UTF-8 sequences of one to four bytes, and a character
  // takes the display cells of its code point (see text/unicode_width.h); a byte that
  // begins no well-formed sequence is a character of one cell. The byte sets hold no lead
  // or trail bytes: a byte below 80 never lies inside a sequence. Under every other code
  // page a byte is a cell.
  bool unicode = false;
  // Under UTF-8: ambiguous characters take one cell instead of two.
  bool narrow_ambiguous = false;
  // Under UTF-8: a cluster takes the cells that terminals measuring by clusters give it
  // (see text::ClusterCells) instead of the sum of its characters' cells.
  bool cluster_width = false;
  // The byte order mark that a file of the code page may begin with, which the formatter
  // skips at the start of its input files: EF BB BF under UTF-8, none elsewhere.
  std::string_view byte_order_mark;
};

// Name of the environment variable that selects a code page by number.
inline constexpr const char kCodePageVariable[] = "KAV_CODEPAGE";

// Name of the environment variable that makes ambiguous characters one cell wide under
// UTF-8, with the value 1.
inline constexpr const char kAmbiguousWidthVariable[] = "KAV_AMBIGUOUS_WIDTH";

// Name of the environment variable that measures clusters as terminals that measure by
// clusters do under UTF-8, with the value 1 (0 or none: the sum of their characters).
inline constexpr const char kClusterWidthVariable[] = "KAV_CLUSTER_WIDTH";

// The code page with the given number: 932 (Shift-JIS), 936, 949 and 950 (double-byte,
// no half-width kana), 1252 (single-byte) or 65001 (UTF-8, ambiguous characters two
// cells wide unless narrow_ambiguous, clusters measured as terminals that measure by
// clusters do when cluster_width). Any other number gives 932.
const CodePage& code_page_by_number(long number, bool narrow_ambiguous = false,
                                    bool cluster_width = false);

// What the code page variable says: the code page it names, or that its value names none
// that the programs know.
struct CodePageSetting {
  // The code page named; code page 932 when the value names none, for the texts of the run
  // that tells so.
  const CodePage* code_page;
  // False when the value names no code page that the programs know.
  bool known = true;
  // False when the cluster width variable has a value other than "0" and "1".
  bool cluster_width_known = true;
};

// Whether text is word (in lower case) with its ASCII letters in any case, as the names
// that settings and options take are read.
bool equal_ignoring_ascii_case(std::string_view text, std::string_view word);

// The code page named by the value of the code page variable (null when it is not set):
// code page 932 for none or an empty one; one of the numbers 932, 936, 949, 950, 1252 and
// 65001 in decimal digits alone (leading zeros allowed: no sign, no space); 65001 for
// "utf8" or "utf-8" in any case. Any other value is not known. Under UTF-8 ambiguous
// characters are narrow when the ambiguous-width value is exactly "1", wide for any other
// value. Clusters are measured by clusters when the cluster-width value is "1", by their
// characters when it is none, empty or "0"; any other value is not known.
CodePageSetting code_page_from_setting(const char* value, const char* ambiguous_width = nullptr,
                                       const char* cluster_width = nullptr);

}  // namespace text

#endif  // KAV_TEXT_CODE_PAGE_H_
