// What only Windows stages: a read-only file, which Windows keeps from being deleted.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formatter/work_file.h"
#include "formatter/work_file_test_support.h"

namespace kavrile7 {
namespace {

TEST_F(WorkFileTest, ReadOnlyFileIsLeftAsItIs) {
  std::ofstream(name_) << "read-only";
  ASSERT_TRUE(::SetFileAttributesW(std::filesystem::path(name_).c_str(), FILE_ATTRIBUTE_READONLY));
  WorkFile work(name_);
  EXPECT_FALSE(work.create({}));
  EXPECT_EQ(contents(name_), "read-only");
  ::SetFileAttributesW(std::filesystem::path(name_).c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace kavrile7
