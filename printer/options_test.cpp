// SPDX-License-Identifier: MIT
#include "printer/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavprint {
namespace {

// Each case runs one command line together with a code page variable and an ambiguous-width
// variable (null: unset), and lists every option it should yield. A size of 0 is what the options
// hold when no -s is given, and a4, 932 and Auto are what they hold when nothing names others.
TEST(OptionsTest, CommandLines) {
  const struct {
    std::vector<const char*> args;
    const char* code_page_variable;
    const char* ambiguous_variable;
    std::string input, output, paper;
    Orientation orientation;
    double size;
    long code_page;
    bool narrow;
  } cases[] = {
      {{}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 0, 932, false},
      {{"l.txt"}, nullptr, nullptr, "l.txt", "", "a4", Orientation::Auto, 0, 932, false},
      {{"-"}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 0, 932, false},
      {{"-o", "x.pdf", "-p", "letter", "-l", "-s", "8.5", "l.txt"}, nullptr, nullptr,
       "l.txt", "x.pdf", "letter", Orientation::Landscape, 8.5, 932, false},
      {{"-ox.pdf", "-P", "--", "-l.txt"}, nullptr, nullptr, "-l.txt", "x.pdf", "a4",
       Orientation::Portrait, 0, 932, false},
      {{"-un"}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 0, 65001, true},
      {{}, "65001", "1", "", "", "a4", Orientation::Auto, 0, 65001, true},
      {{}, "65001", "2", "", "", "a4", Orientation::Auto, 0, 65001, false},
      {{}, "UTF-8", nullptr, "", "", "a4", Orientation::Auto, 0, 65001, false},
      {{"-c", "932"}, "65001", nullptr, "", "", "a4", Orientation::Auto, 0, 932, false},
      {{"-c", "1252"}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 0, 1252, false},
      // -c takes the names that the code page variable takes, and overrides a variable
      // that names no code page.
      {{"-c", "utf8"}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 0, 65001, false},
      {{"-cUTF-8"}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 0, 65001, false},
      {{"-c", "932"}, "bogus", nullptr, "", "", "a4", Orientation::Auto, 0, 932, false},
      {{"-u"}, "bogus", nullptr, "", "", "a4", Orientation::Auto, 0, 65001, false},
      // Paper names in any case; the largest size that letter paper holds.
      {{"-p", "A4"}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 0, 932, false},
      {{"-p", "Letter", "-s", "540"}, nullptr, nullptr, "", "", "letter", Orientation::Auto,
       540, 932, false},
      {{"-s", "10."}, nullptr, nullptr, "", "", "a4", Orientation::Auto, 10, 932, false},
  };
  for (const auto& c : cases) {
    // parse_options reads argv as main gets it, so the program name goes first and the case's
    // arguments follow it.
    std::vector<const char*> argv = {"kavprint"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string trace;
    // The whole command line, program name included, labels any failure below, so the failing case
    // can be found in the table.
    for (const char* a : argv) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    Options options;
    std::string error;
    const bool ok = parse_options(static_cast<int>(argv.size()), argv.data(),
                                  {c.code_page_variable, c.ambiguous_variable}, options, error);
    // A refused command line stops this test here with the parser's message, since the fields
    // checked below would then mean nothing.
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(options.input, c.input);
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.paper.name, c.paper);
    EXPECT_EQ(options.orientation, c.orientation);
    // Compared exactly: every expected size here is a whole or half number that a double holds
    // without rounding, such as 8.5, or the 10 that "10." gives.
    EXPECT_EQ(options.font_size, c.size);
    EXPECT_EQ(options.code_page, c.code_page);
    EXPECT_EQ(options.narrow_ambiguous, c.narrow);
  }
}

// Each case must be refused and must leave a message, with no environment variables set. 540
// passes for letter above, while 541 followed by -p letter is refused here, so the size limit is
// checked against the paper named anywhere on the command line, not only against the paper known
// when -s is read.
TEST(OptionsTest, Mistakes) {
  const std::vector<const char*> cases[] = {
      {"-c", "437"}, {"-p", "a3"}, {"-s", "0"},          {"-s", "10pt"},          {"-o"},
      {"-x"},        {"--landscape"}, {"a.txt", "b.txt"}, {"-o", "a.txt", "a.txt"},
      {"-o", ""},    {"-o", "x.pdf", ""},     {"-s", "600"},  {"-s", "541", "-p", "letter"},
      // A size is a decimal number of points and nothing else.
      {"-s", "0x10"}, {"-s", "1e1"},  {"-s", " 10"},  {"-s", "+10"},  {"-s", "inf"},
      {"-s", "nan"},  {"-s", "1.2.3"}, {"-s", "."},   {"-s", ""},
      {"-c", ""},     {"-c", "utf"},  {"-p", "a4 "},
  };
  for (const auto& args : cases) {
    std::vector<const char*> argv = {"kavprint"};
    argv.insert(argv.end(), args.begin(), args.end());
    Options options;
    std::string error;
    // The first argument labels the case; every case has at least one.
    EXPECT_FALSE(parse_options(static_cast<int>(argv.size()), argv.data(), {}, options, error))
        << args.front();
    EXPECT_FALSE(error.empty()) << args.front();
  }
}

// A code page variable that names no code page is refused, as the other programs refuse it.
TEST(OptionsTest, UnknownCodePageVariable) {
  // A number that is no accepted code page and an accepted one with a leading space are refused
  // alike, so the value is not trimmed.
  for (const char* value : {"abc", "65000", " 932"}) {
    const char* argv[] = {"kavprint", "l.txt"};
    Options options;
    std::string error;
    EXPECT_FALSE(parse_options(2, argv, {value, nullptr}, options, error)) << value;
    // The message must name the variable, since nothing on the command line was wrong.
    EXPECT_NE(error.find("KAV_CODEPAGE"), std::string::npos) << error;
  }
}

// KAV_CLUSTER_WIDTH as the other programs read it: 1 measures by clusters, none, empty
// or 0 does not, and any other value is refused.
TEST(OptionsTest, ClusterWidthVariable) {
  const struct {
    const char* value;
    bool ok;
    bool cluster_width;
  } cases[] = {
      {nullptr, true, false}, {"", true, false},    {"0", true, false},
      {"1", true, true},      {"2", false, false},  {" 1", false, false},
  };
  for (const auto& c : cases) {
    const char* argv[] = {"kavprint", "l.txt"};
    Options options;
    std::string error;
    // Only the fourth environment field varies. The code page variable is 65001, which the command
    // line test accepts, so any failure here comes from the cluster width value.
    EXPECT_EQ(parse_options(2, argv, {"65001", nullptr, nullptr, c.value}, options, error), c.ok)
        << (c.value ? c.value : "(unset)");
    // Checked on failure too: a refused value leaves cluster_width false.
    EXPECT_EQ(options.cluster_width, c.cluster_width) << (c.value ? c.value : "(unset)");
    if (!c.ok) {
      EXPECT_NE(error.find("KAV_CLUSTER_WIDTH"), std::string::npos) << error;
    }
  }
}

// Help and version are shown whatever follows them and whatever the environment says.
TEST(OptionsTest, HelpAndVersionStopTheParse) {
  for (const char* flag : {"-h", "--help", "--version"}) {
    // A -s before the flag, two extra inputs after it (which Mistakes shows are refused) and an
    // unknown code page variable must none of them stop help or version.
    const char* argv[] = {"kavprint", "-s", "9", flag, "extra", "more"};
    Options options;
    std::string error;
    ASSERT_TRUE(parse_options(6, argv, {"bogus", nullptr}, options, error)) << flag;
    // Either flag is enough; which one a given spelling sets is not checked here.
    EXPECT_TRUE(options.help || options.version) << flag;
  }
}

}  // namespace
}  // namespace kavprint
