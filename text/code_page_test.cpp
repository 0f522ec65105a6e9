// SPDX-License-Identifier: MIT
#include "text/code_page.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Unset or empty means 932; a supported number in decimal digits alone, or utf8 and utf-8
// in any case, name their code page; any other value names none (and gives 932 for the
// texts of the run that tells so).
TEST(CodePageTest, SettingSelectsByNumberOrName) {
  const struct {
    const char* value;
    int number;
    bool known;
  } cases[] = {
      {nullptr, 932, true},
      {"", 932, true},
      {"932", 932, true},
      {"1252", 1252, true},
      {"936", 936, true},
      {"949", 949, true},
      {"950", 950, true},
      {"65001", 65001, true},
      {"0936", 936, true},
      {"utf8", 65001, true},
      {"UTF8", 65001, true},
      {"utf-8", 65001, true},
      {"UTF-8", 65001, true},
      {"Utf-8", 65001, true},
      // A typo, a number that is no supported code page, and what only looks like one.
      {"65000", 932, false},
      {"0", 932, false},
      {"437", 932, false},
      {"99999999999999999999936", 932, false},
      {"abc", 932, false},
      {"1252x", 932, false},
      {" 936", 932, false},
      {"+936", 932, false},
      {"1252 ", 932, false},
      {"-936", 932, false},
      {"utf_8", 932, false},
      {"utf-8 ", 932, false},
      {"utf-16", 932, false},
      {"\xEF\xBC\x90\xEF\xBC\x96\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x91", 932,
       false},  // full-width digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    const CodePageSetting setting = code_page_from_setting(c.value);
    ASSERT_NE(setting.code_page, nullptr);
    EXPECT_EQ(setting.code_page->number, c.number);
    EXPECT_EQ(setting.known, c.known);
  }
}

TEST(CodePageTest, AmbiguousWidthSettingUnderUtf8Only) {
  const struct {
    const char* code_page;
    const char* ambiguous;
    bool unicode;
    bool narrow;
  } cases[] = {
      {"65001", nullptr, true, false},
      {"65001", "1", true, true},
      {"65001", "2", true, false},
      {"65001", "", true, false},
      {"65001", " 1", true, false},
      {"65001", "1 ", true, false},
      {"utf8", "1", true, true},
      {"UTF-8", "1", true, true},
      {"932", "1", false, false},
      {nullptr, "1", false, false},
      {"65001", "\xEF\xBC\x91", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.code_page ? c.code_page : "(unset)") << " "
                                    << (c.ambiguous ? c.ambiguous : "(unset)"));
    const CodePage& cp = *code_page_from_setting(c.code_page, c.ambiguous).code_page;
    EXPECT_EQ(cp.unicode, c.unicode);
    EXPECT_EQ(cp.narrow_ambiguous, c.narrow);
  }
}

// KAV_CLUSTER_WIDTH: 1 measures by clusters under UTF-8; none, empty or 0 does not; any
// other value is not known, under every code page.
TEST(CodePageTest, ClusterWidthSetting) {
  const struct {
    const char* code_page;
    const char* clusters;
    bool known;
    bool by_clusters;
  } cases[] = {
      {"65001", nullptr, true, false},
      {"65001", "", true, false},
      {"65001", "0", true, false},
      {"65001", "1", true, true},
      {"utf-8", "1", true, true},
      {"932", "1", true, false},
      {nullptr, "1", true, false},
      {"65001", "2", false, false},
      {"65001", "01", false, false},
      {"65001", " 1", false, false},
      {"65001", "yes", false, false},
      {"932", "true", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.code_page ? c.code_page : "(unset)") << " "
                                    << (c.clusters ? c.clusters : "(unset)"));
    const CodePageSetting setting = code_page_from_setting(c.code_page, "1", c.clusters);
    EXPECT_EQ(setting.cluster_width_known, c.known);
    EXPECT_TRUE(setting.known);
    EXPECT_EQ(setting.code_page->cluster_width, c.by_clusters);
    EXPECT_EQ(setting.code_page->narrow_ambiguous, setting.code_page->unicode);
  }
}

// The passes copy runs of bytes below 80 without classifying each, which is right only
// while no code page has a lead byte there.
TEST(CodePageTest, NoLeadByteBelow80) {
  for (int number : {932, 936, 949, 950, 1252, 65001}) {
    const CodePage& cp = code_page_by_number(number);
    for (int b = 0; b < 0x80; ++b) EXPECT_FALSE(cp.sets[b] & kLead) << number << " " << b;
  }
}

TEST(CodePageTest, ByteSetsOfShiftJis) {
  const CodePage& cp = code_page_by_number(932);
  EXPECT_TRUE(cp.sets[0xB1] & kKana);
  EXPECT_TRUE(cp.sets[0x81] & kLead);
  EXPECT_TRUE(cp.sets[0xFC] & kLead);
  EXPECT_FALSE(cp.sets[0xA0] & (kLead | kKana | kPrintable | kControl));  // a trail byte only
  EXPECT_TRUE(cp.sets[0x7F] & kControl);
  EXPECT_FALSE(cp.sets[0x7F] & kTrail);
  EXPECT_TRUE(cp.sets[0x40] & kTrail);
}

}  // namespace
}  // namespace text
