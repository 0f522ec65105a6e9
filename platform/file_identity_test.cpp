#include <gtest/gtest.h>

#include "platform/byte_io.h"

namespace platform {
namespace {

// Two files are one when their indexes agree on one volume. A volume of 0 is one the
// system did not tell: it may be any, so that a run never takes one of its own files for
// another file.
TEST(FileIdentityTest, EqualIndexesOnTwoVolumesAreTwoFiles) {
  const struct {
    const char* what;
    FileIdentity a;
    FileIdentity b;
    bool one_file;
  } cases[] = {
      {"same index, same volume", {7, 42}, {7, 42}, true},
      {"same index, two volumes", {7, 42}, {8, 42}, false},
      {"two indexes, same volume", {7, 42}, {7, 43}, false},
      {"same index, first volume unknown", {0, 42}, {8, 42}, true},
      {"same index, second volume unknown", {7, 42}, {0, 42}, true},
      {"same index, both volumes unknown", {0, 42}, {0, 42}, true},
      {"two indexes, a volume unknown", {0, 42}, {7, 43}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.one_file);
    EXPECT_EQ(c.b == c.a, c.one_file);
  }
}

}  // namespace
}  // namespace platform
