#include "platform/byte_io.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::ptrdiff_t StringSource::read(char* buf, std::size_t n) {
  if (pos_ >= fail_after_) return -1;
  std::size_t take = std::min({n, max_chunk_, data_.size() - pos_, fail_after_ - pos_});
  std::memcpy(buf, data_.data() + pos_, take);
  pos_ += take;
  return static_cast<std::ptrdiff_t>(take);
}

bool StringSink::write(const char* data, std::size_t n) {
  if (fail_) return false;
  bytes_.append(data, n);
  return true;
}

}  // namespace platform
