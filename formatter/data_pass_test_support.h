// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_DATA_PASS_TEST_SUPPORT_H_
#define KAV_FORMATTER_DATA_PASS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formatter/data_pass.h"

// Runs the data pass on a string of data, for the tests of its records.
namespace kavrile7::test {

inline HeadingSpec heading(unsigned char delimiter, bool quote_mode = false,
                           std::optional<std::int32_t> limit = std::nullopt,
                           text::CsvMode csv = text::CsvMode::Off) {
  HeadingSpec h;
  h.title.assign(1, 'T');
  h.lines_per_page = 30;
  h.delimiter = delimiter;
  h.quote_mode = quote_mode;
  h.record_limit = limit;
  h.csv = csv;
  return h;
}

struct PassResult {
  std::string work;          // everything the pass wrote, flushed
  std::int64_t records = -1;  // -1 when the pass failed
  std::string message;        // the failure's message
};

inline PassResult run_pass(const std::string& data, const HeadingSpec& h,
                           const ColumnLayout& layout,
                           std::size_t buffer = platform::kStreamBufferSize,
                           DataPassLoop loop = DataPassLoop::Fastest, int code_page = 932,
                           RecordForm form = RecordForm::Terminated,
                           const PassLimits& limits = PassLimits{}) {
  platform::StringSource source(data);
  platform::ByteReader reader(source, platform::FileMode::Text, buffer);
  platform::StringSink sink;
  platform::ByteWriter work(sink, platform::FileMode::Binary, buffer);
  auto count = run_data_pass(reader, h, layout, text::code_page_by_number(code_page), work, form,
                             loop, limits);
  work.flush();
  PassResult r;
  r.work = sink.bytes();
  if (count.ok()) {
    r.records = count.value();
  } else {
    r.message = count.failure().message;
  }
  return r;
}

// Runs the pass with every loop, through buffers of several sizes: each must write
// expected, and count records when that is given.
inline void expect_every_loop_writes(const std::string& data, const HeadingSpec& h,
                                     const ColumnLayout& layout, RecordForm form,
                                     const std::string& expected,
                                     std::optional<std::int64_t> records = std::nullopt,
                                     int code_page = 932) {
  for (DataPassLoop loop :
       {DataPassLoop::Fastest, DataPassLoop::Bytewise, DataPassLoop::Classifier}) {
    for (std::size_t buffer : {std::size_t{3}, std::size_t{7}, platform::kStreamBufferSize}) {
      SCOPED_TRACE(testing::Message()
                   << "buffer " << buffer << ", loop " << static_cast<int>(loop));
      const PassResult r = run_pass(data, h, layout, buffer, loop, code_page, form);
      EXPECT_EQ(r.work, expected);
      if (records) {
        EXPECT_EQ(r.records, *records);
      }
    }
  }
}

}  // namespace kavrile7::test

#endif  // KAV_FORMATTER_DATA_PASS_TEST_SUPPORT_H_
