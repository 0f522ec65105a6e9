// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_FILE_IDENTITY_H_
#define KAV_PLATFORM_FILE_IDENTITY_H_

#include <cstdint>
#include <optional>

namespace platform {

// Which regular file a name or an open file stands for: on POSIX its device and inode
// number, on Windows its volume serial number and file id. A volume of 0 is one that the
// system did not tell (under Wine: a standard handle that a Unix program redirected, a
// file on a file system without a serial number, such as a tmpfs). Compared only through
// is_one_file.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
};

// What the system tells of a regular file at one moment besides its identity: its times
// (in the system's units; 0 where it tells none), sizes and links.
struct FileState {
  std::int64_t created = 0;
  std::int64_t accessed = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::uint64_t size = 0;
  std::uint64_t allocated = 0;
  std::uint64_t links = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// The states of two open files a and b, read from b, from a and from b again.
struct StatesOfTwo {
  FileState b_before;
  FileState a;
  FileState b_after;
};

// Whether the files of identities a and b are one file, the one check of both programs
// (the converter's text file against its standard output; the formatter's work file name
// against the run's own files). Two files when their indexes differ, or their volumes are
// known and differ; one file when both volumes are known and agree. When a volume is
// unknown the identities leave it open, and states, when given, decide: two files when a
// differed from b while b held still, which two handles of one file never show; one file
// otherwise, and without states, so that a run never takes one of its own files for
// another.
bool is_one_file(const FileIdentity& a, const FileIdentity& b, const StatesOfTwo* states);

// The states of the files a and b, read through state_of (a file's std::optional
// FileState) in the order that is_one_file needs: b, a, b again. None when any read
// fails.
template <typename File, typename StateOf>
std::optional<StatesOfTwo> read_states(File a, File b, StateOf state_of) {
  const std::optional<FileState> b_before = state_of(b);
  const std::optional<FileState> a_state = state_of(a);
  const std::optional<FileState> b_after = state_of(b);
  if (!b_before || !a_state || !b_after) return std::nullopt;
  return StatesOfTwo{*b_before, *a_state, *b_after};
}

}  // namespace platform

#endif  // KAV_PLATFORM_FILE_IDENTITY_H_
