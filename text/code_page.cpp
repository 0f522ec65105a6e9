// SPDX-License-Identifier: MIT
#include "text/code_page.h"

#include <string_view>

#include "text/sjis_scanner.h"

namespace text {
namespace {

struct Range {
  int first;
  int last;
};

struct DoubleByteSets {
  Range kana;  // empty when last < first
  Range leads[2];
  Range trails[3];
};

// Sets bit in every byte of r, both ends included, and keeps the bits already there; a byte can
// hold several sets, as 0x81 under 932 is both a lead and a trail byte.
constexpr void mark(std::array<std::uint8_t, 256>& sets, Range r, std::uint8_t bit) {
  for (int b = r.first; b <= r.last; ++b) sets[b] |= bit;
}

// Scanner state numbers: 0..3 are "outside, last class c" with c + 1 = state, 4 is inside.
constexpr std::uint8_t outside_state(ByteClass c) {
  // The state number comes from the ByteClass value, so reordering ByteClass renumbers the states
  // in every transition table.
  return static_cast<std::uint8_t>(static_cast<int>(c) + 1);
}
constexpr std::uint8_t kInside = 4;

// The order of the tests decides ties. Inside a character, a trail byte closes it as Trail, and
// any other byte leaves it open. Outside, a printable or kana byte wins over lead, then a lead
// byte opens a character. A control byte counts only when marking. Anything else (0xA0 under 932,
// bytes 80-FF under 1252) keeps the state. Example under 932: outside, 0x82 gives kInside, then
// 0xA0 gives the Trail state.
constexpr std::uint8_t transition(const std::array<std::uint8_t, 256>& sets, bool control_marking,
                                  std::uint8_t state, int b) {
  const std::uint8_t s = sets[b];
  if (state == kInside) return (s & kTrail) ? outside_state(ByteClass::Trail) : kInside;
  if (s & (kPrintable | kKana)) return outside_state(ByteClass::Single);
  if (s & kLead) return kInside;
  if (control_marking && (s & kControl)) return outside_state(ByteClass::Control);
  return state;
}

// The common sets (printable, control) are marked first, then the page's own ranges. The two flags
// are derived from the finished sets. Both transition tables are then filled for every state and
// byte, all at compile time.
constexpr CodePage make_code_page(int number, const DoubleByteSets& d, bool has_full_width) {
  CodePage cp;
  cp.number = number;
  cp.has_full_width = has_full_width;
  mark(cp.sets, {0x20, 0x7E}, kPrintable);
  mark(cp.sets, {0x00, 0x1F}, kControl);
  mark(cp.sets, {0x7F, 0x7F}, kControl);
  mark(cp.sets, d.kana, kKana);
  for (const Range& r : d.leads) mark(cp.sets, r, kLead);
  for (const Range& r : d.trails) mark(cp.sets, r, kTrail);
  // Starts true and is cleared by any lead byte that is no trail byte. Under 950, 81-A0 are leads
  // but not trails, so it is false. Under 932 every lead lies in 80-FC, so it is true. With no
  // lead bytes (1252, UTF-8) it stays true.
  cp.leads_are_trails = true;
  for (int b = 0; b < 256; ++b) {
    if ((cp.sets[b] & kLead) && !(cp.sets[b] & kTrail)) cp.leads_are_trails = false;
    if (cp.sets[b] & (kLead | kTrail)) cp.double_byte = true;
  }
  for (int marking = 0; marking < 2; ++marking) {
    for (int state = 0; state < kScannerStates; ++state) {
      for (int b = 0; b < 256; ++b) {
        cp.next_state[marking][state][b] =
            transition(cp.sets, marking != 0, static_cast<std::uint8_t>(state), b);
      }
    }
  }
  return cp;
}

// First above last, so mark touches no byte.
constexpr Range kNone{1, 0};

constexpr CodePage kShiftJis = make_code_page(
    932, {{0xA1, 0xDF}, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}, kNone}}, true);
constexpr CodePage kGbk =
    make_code_page(936, {kNone, {{0x81, 0xFE}, kNone}, {{0x40, 0x7E}, {0x80, 0xFE}, kNone}}, false);
constexpr CodePage kUhc = make_code_page(
    949, {kNone, {{0x81, 0xFE}, kNone}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}}, false);
constexpr CodePage kBig5 =
    make_code_page(950, {kNone, {{0x81, 0xFE}, kNone}, {{0x40, 0x7E}, {0xA1, 0xFE}, kNone}}, false);
constexpr CodePage kWestern =
    make_code_page(1252, {kNone, {kNone, kNone}, {kNone, kNone, kNone}}, false);

constexpr CodePage make_utf8(bool narrow_ambiguous, bool cluster_width) {
  // No lead or trail bytes, so double_byte stays false.
  CodePage cp = make_code_page(65001, {kNone, {kNone, kNone}, {kNone, kNone, kNone}}, false);
  cp.unicode = true;
  cp.narrow_ambiguous = narrow_ambiguous;
  cp.cluster_width = cluster_width;
  cp.byte_order_mark = "\xEF\xBB\xBF";
  return cp;
}

// UTF-8 in each width setting: [narrow_ambiguous][cluster_width].
constexpr CodePage kUtf8[2][2] = {{make_utf8(false, false), make_utf8(false, true)},
                                  {make_utf8(true, false), make_utf8(true, true)}};

// The numbers that the code page variable may give.
constexpr long kKnownNumbers[] = {932, 936, 949, 950, 1252, 65001};


}  // namespace

// Only A-Z in text are lowered and word is compared as given, so word must already be lower case.
// Bytes above 7F must match exactly. The length check comes first.
bool equal_ignoring_ascii_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// Any number not listed, 932 included, falls to Shift-JIS. The two flags matter only for 65001.
const CodePage& code_page_by_number(long number, bool narrow_ambiguous, bool cluster_width) {
  switch (number) {
    case 65001:
      return kUtf8[narrow_ambiguous ? 1 : 0][cluster_width ? 1 : 0];
    case 936:
      return kGbk;
    case 949:
      return kUhc;
    case 950:
      return kBig5;
    case 1252:
      return kWestern;
    default:
      return kShiftJis;
  }
}

CodePageSetting code_page_from_setting(const char* value, const char* ambiguous_width,
                                       const char* cluster_width) {
  const bool narrow = ambiguous_width != nullptr && std::string_view(ambiguous_width) == "1";
  const std::string_view clusters = cluster_width != nullptr ? cluster_width : "";
  const bool by_clusters = clusters == "1";
  // Unset, empty, "0" and "1" are known; "01" or " 1" are not.
  const bool clusters_known = clusters.empty() || clusters == "0" || by_clusters;
  if (value == nullptr || *value == '\0') return {&kShiftJis, true, clusters_known};
  const std::string_view text(value);
  if (equal_ignoring_ascii_case(text, "utf8") || equal_ignoring_ascii_case(text, "utf-8")) {
    return {&code_page_by_number(65001, narrow, by_clusters), true, clusters_known};
  }
  long number = 0;
  for (const char c : text) {
    // A sign, a space or any non-ASCII byte (such as full-width digits) makes the value unknown.
    if (c < '0' || c > '9') return {&kShiftJis, false, clusters_known};
    // Once number reaches 100000 it stops growing, so at most 999999: twenty digits cannot
    // overflow, and no known number matches. Leading zeros add nothing: "0936" gives 936.
    if (number < 100000) number = number * 10 + (c - '0');  // large enough to be unknown
  }
  for (const long known : kKnownNumbers) {
    if (number == known) {
      return {&code_page_by_number(number, narrow, by_clusters), true, clusters_known};
    }
  }
  return {&kShiftJis, false, clusters_known};
}

}  // namespace text
