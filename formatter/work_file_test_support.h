// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_WORK_FILE_TEST_SUPPORT_H_
#define KAV_FORMATTER_WORK_FILE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "formatter/work_file.h"
#include "platform/byte_io.h"

namespace kavrile7 {

// A fresh directory for each test, with the work file's name in it; removed afterwards.
class WorkFileTest : public testing::Test {
 protected:
  // Two draws of random_device name the directory, so tests running at once get different ones; an
  // existing directory makes create_directory return false and fails the test.
  void SetUp() override {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("kav-work-" + std::to_string(random()) + "-" + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(dir_));
    name_ = (dir_ / kWorkFileName).string();
  }
  void TearDown() override {
    std::error_code ec;
    // Adding owner write first lets a file that a test left read-only at the name go with the
    // directory; the error_code overloads keep a missing file or a failed removal from throwing.
    std::filesystem::permissions(dir_ / kWorkFileName, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  static std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static bool write_through(const WorkFile& work, const std::string& bytes) {
    platform::FdSink sink(work.fd());
    return sink.write(bytes.data(), bytes.size());
  }

  // Everything in the work file, read from its start through its descriptor.
  static std::string read_back(WorkFile& work) {
    // A marker rather than an empty string, so a failed rewind never matches an expected empty
    // file.
    if (!work.rewind()) return "(cannot rewind)";
    platform::FdSource source(work.fd());
    std::string bytes;
    char buf[64];
    // Reads in 64-byte pieces until read returns zero at the end or a negative count on failure.
    for (std::ptrdiff_t got; (got = source.read(buf, sizeof buf)) > 0;) {
      bytes.append(buf, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  std::filesystem::path dir_;
  std::string name_;
};

}  // namespace kavrile7

#endif  // KAV_FORMATTER_WORK_FILE_TEST_SUPPORT_H_
