// SPDX-License-Identifier: MIT
#include "platform/byte_io.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The files count as one only when both descriptors hold regular files. When read_states gives the
// states of both, is_one_file can weigh them where the identities leave the question open;
// otherwise it gets null.
bool one_file_open_at(int a, int b) {
  const std::optional<FileIdentity> identity_a = regular_file_open_at(a);
  const std::optional<FileIdentity> identity_b = regular_file_open_at(b);
  if (!identity_a || !identity_b) return false;
  const std::optional<StatesOfTwo> states = read_states(a, b, file_state_open_at);
  return is_one_file(*identity_a, *identity_b, states ? &*states : nullptr);
}

// Every read fails from fail_after on. Otherwise take is the least of the request, max_chunk, the
// bytes left and the bytes before the failure point. For example, with 10 bytes of data, max_chunk
// 4, fail_after 6 and pos_ 4, take is 2, and the next read returns -1.
std::ptrdiff_t StringSource::read(char* buf, std::size_t n) {
  if (pos_ >= fail_after_) return -1;
  std::size_t take = std::min({n, max_chunk_, data_.size() - pos_, fail_after_ - pos_});
  std::memcpy(buf, data_.data() + pos_, take);
  pos_ += take;
  return static_cast<std::ptrdiff_t>(take);
}

std::ptrdiff_t StringSource::read_at(std::uint64_t offset, char* buf, std::size_t n) {
  // The failure point is checked before the end of the data. An offset past the data but before
  // fail_after therefore gives 0, and pos_ is never moved.
  if (offset >= fail_after_) return -1;
  if (offset >= data_.size()) return 0;
  const auto at = static_cast<std::size_t>(offset);
  const std::size_t take = std::min({n, max_chunk_, data_.size() - at, fail_after_ - at});
  std::memcpy(buf, data_.data() + at, take);
  return static_cast<std::ptrdiff_t>(take);
}

std::ptrdiff_t PrefixSkippingSource::read(char* buf, std::size_t n) {
  if (!decided_) {
    char chunk[16];
    // Each read asks only for the bytes the prefix still lacks, so no byte past the prefix is held
    // while deciding.
    while (start_.size() < prefix_.size() &&
           prefix_.substr(0, start_.size()) == std::string_view(start_)) {
      const std::ptrdiff_t got =
          source_.read(chunk, std::min(sizeof chunk, prefix_.size() - start_.size()));
      // An error before any byte is held is returned at once. After some bytes are held, those are
      // served first.
      if (got < 0 && start_.empty()) return got;
      if (got <= 0) break;  // the end, or an error that the next read will tell again
      start_.append(chunk, static_cast<std::size_t>(got));
    }
    // Only a whole match is dropped; a partial one is served as it stands.
    if (start_ == prefix_) start_.clear();
    decided_ = true;
  }
  if (served_ < start_.size()) return serve_held(start_, served_, buf, n);
  return source_.read(buf, n);
}

bool StringSink::write(const char* data, std::size_t n) {
  // Once failing, nothing more is appended.
  if (fail_) return false;
  bytes_.append(data, n);
  return true;
}

}  // namespace platform
