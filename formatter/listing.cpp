// SPDX-License-Identifier: MIT
#include "formatter/listing.h"

#include <string_view>

#include "formatter/data_pass.h"
#include "formatter/messages.h"
#include "formatter/plain_lines.h"
#include "formatter/ruled_pages.h"
#include "formatter/work_file.h"
#include "platform/input_text.h"

namespace kavrile7 {
namespace {

// Buffer size for the data file and the work file: larger than the streams' default, so
// that the two passes move the work file and the data in fewer, larger system calls.
// The output keeps the default, and memory stays well under 4 MiB.
constexpr std::size_t kPassBufferSize = 256 * 1024;

}  // namespace

std::optional<platform::Failure> produce_listing(platform::InputFile& data_file,
                                                 const std::string& mode,
                                                 const ListingInputs& inputs,
                                                 platform::ByteWriter& out) {
  const platform::Failure silent_failure{"", platform::ExitStatus::Failure};
  platform::InputText data_text(data_file.fd(), inputs.code_page, /*skip_mark=*/true);
  platform::ByteReader data(data_text.source(), platform::FileMode::Text, kPassBufferSize);
  // A data file that opened but gives not even its first bytes counts as one that cannot
  // be opened, as the heading and format files do.
  if (data.peek_chunk().empty() && data.error()) return not_found(data_file.path());

  WorkFile work_file;
  if (!work_file.create(inputs.own_files)) return silent_failure;

  const bool ruled = mode == "P" || mode == "N";
  const RecordForm form = ruled ? RecordForm::Terminated : RecordForm::Delimited;
  std::int64_t record_count = 0;
  bool long_records = false;
  {
    platform::FdSink work_sink(work_file.fd());
    platform::ByteWriter work(work_sink, platform::FileMode::Binary, kPassBufferSize);
    auto count = run_data_pass(data, inputs.heading, inputs.layout, inputs.code_page, work, form,
                               DataPassLoop::Fastest, PassLimits{}, &long_records);
    if (!count.ok()) return count.failure();
    record_count = count.value();
  }

  if (!work_file.rewind()) return silent_failure;
  platform::FdSource work_source(work_file.fd());
  platform::ByteReader work(work_source, platform::FileMode::Binary, kPassBufferSize);
  bool read_ok;
  if (ruled) {
    const PageSetup setup{mode == "P",   inputs.heading, inputs.date_text, inputs.layout,
                          inputs.frames, inputs.code_page, long_records};
    read_ok = write_ruled_pages(setup, record_count, work, out);
  } else {
    read_ok = copy_plain_lines(inputs.heading, inputs.layout, work, out, long_records);
  }
  if (!read_ok || !out.flush()) return silent_failure;
  return std::nullopt;
}

}  // namespace kavrile7
