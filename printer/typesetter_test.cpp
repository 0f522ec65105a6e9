// SPDX-License-Identifier: MIT
#include "printer/typesetter.h"

#include <gtest/gtest.h>

#include <string>

namespace kavprint {
namespace {

// Writes what is placed as "row,column" and each sheet's end as "|".
class RecordingSink : public SheetSink {
 public:
  void place(int row, int column, const Cluster& c) override {
    log += std::to_string(row) + "," + std::to_string(column) + c.text + " ";
  }
  void end_sheet() override { log += "| "; }
  std::string log;
};

// Sets a script of one-letter clusters of one cell (W: two cells, m: none), n for a line
// end and f for a form feed, with t.
void run_script(Typesetter& t, const std::string& script) {
  for (const char c : script) {
    if (c == 'n') {
      t.line_end();
    } else if (c == 'f') {
      t.page_break();
    } else {
      t.cluster({ClusterKind::Text, std::string(1, c), c == 'W' ? 2 : c == 'm' ? 0 : 1, 0});
    }
  }
  t.end();
}

// What a script places, on sheets of 4 columns by 3 rows.
std::string set(const std::string& script) {
  RecordingSink sink;
  Typesetter t(sink, 4, 3);
  run_script(t, script);
  return sink.log;
}

TEST(TypesetterTest, Sheets) {
  const struct {
    const char* what;
    std::string script;
    std::string expected;
  } cases[] = {
      {"one line", "ab", "0,0a 0,1b | "},
      {"lines", "anbn", "0,0a 1,0b | "},
      {"form feed starts a sheet", "anfb", "0,0a | 0,0b | "},
      {"form feed at the start of a line, as the formatter writes it", "anfbnf",
       "0,0a | 0,0b | "},
      {"last form feed, then empty lines: no sheet", "anfnn", "0,0a | "},
      {"form feeds with nothing between: an empty sheet", "anffb", "0,0a | | 0,0b | "},
      {"a form feed first: an empty first sheet", "fa", "| 0,0a | "},
      {"a listing of one form feed", "f", "| "},
      {"a page with only empty lines between form feeds", "anfnnfb", "0,0a | | 0,0b | "},
      {"long line goes on in the next row", "abcdeW", "0,0a 0,1b 0,2c 0,3d 1,0e 1,1W | "},
      {"a wide character that does not fit the row", "abcW", "0,0a 0,1b 0,2c 1,0W | "},
      {"long page goes on on the next sheet", "anbncndn", "0,0a 1,0b 2,0c | 0,0d | "},
      {"a page that fills the sheet, then a form feed", "anbncnfd", "0,0a 1,0b 2,0c | 0,0d | "},
      {"... then two", "anbncnffd", "0,0a 1,0b 2,0c | | 0,0d | "},
      {"empty listing: one empty sheet", "", "| "},
      {"clusters of no cells: two at one place, the rest left off", "ammmmbmnmmm",
       "0,0a 0,1m 0,1m 0,1b 0,2m 1,0m 1,0m | "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(set(c.script), c.expected);
  }
}

// Whether a line went on in the next row or a page on the next sheet, which a run with
// its size and orientation given learns only as it sets the listing.
TEST(TypesetterTest, Overflowed) {
  const struct {
    std::string script;
    bool overflowed;
  } cases[] = {
      {"abcd", false},          // a line as wide as the row
      {"abcde", true},          // one cell more
      {"abcW", true},           // a wide character past the end of the row
      {"anbncn", false},        // a page as long as the sheet
      {"anbncnfd", false},      // ... then a form feed
      {"anbncnd", true},        // ... then more of the page
      {"anbncnnnfd", true},     // empty lines past the sheet: they are the page's too
      {"ammmmmmmmmmn", false},  // clusters of no cells take no room
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    RecordingSink sink;
    Typesetter t(sink, 4, 3);
    run_script(t, c.script);
    EXPECT_EQ(t.overflowed(), c.overflowed);
  }
}

}  // namespace
}  // namespace kavprint
