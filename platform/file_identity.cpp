// SPDX-License-Identifier: MIT
#include "platform/file_identity.h"

namespace platform {

bool is_one_file(const FileIdentity& a, const FileIdentity& b, const StatesOfTwo* states) {
  if (a.index != b.index) return false;
  if (a.volume != 0 && b.volume != 0) return a.volume == b.volume;
  if (states == nullptr) return true;
  const bool b_held_still = states->b_before == states->b_after;
  // With states {small, large, small}, b held still while a differed, so two files; with {small,
  // large, large}, b moved, so one file.
  return !(b_held_still && !(states->a == states->b_before));
}

}  // namespace platform
