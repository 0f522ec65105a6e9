// SPDX-License-Identifier: MIT
#include "printer/clusters.h"

#include "printer/box_drawing.h"
#include "text/utf8.h"

namespace kavprint {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool is_blank(char32_t c) { return c == U' ' || c == 0x3000; }
bool is_regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool is_skin_tone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

}  // namespace

bool ClusterBuilder::joins(char32_t c, int cells) const {
  if (!open_ || pending_.text.size() >= kLongestCluster) return false;
  if (cells == 0) return pending_.kind != ClusterKind::Box;
  if (pending_.kind == ClusterKind::Box || is_box_drawing(c) || is_blank(c)) return false;
  if (last_ == kZeroWidthJoiner) return true;
  if (is_skin_tone(c) && pending_.kind == ClusterKind::Text) return true;
  return is_regional_indicator(c) && regional_indicators_ == 1 &&
         is_regional_indicator(last_);
}

void ClusterBuilder::close(std::vector<Cluster>& done) {
  if (!open_) return;
  done.push_back(std::move(pending_));
  pending_ = Cluster{};
  open_ = false;
  regional_indicators_ = 0;
}

void ClusterBuilder::add(const text::Character& c, std::vector<Cluster>& done) {
  if (c.code_point == text::kNoCodePoint || is_control(c.code_point)) {
    close(done);
    // Bytes that decode to nothing take one cell each; a control character its cells.
    const std::size_t count = c.code_point == text::kNoCodePoint ? c.bytes : 1;
    for (std::size_t i = 0; i < count; ++i) {
      done.push_back({ClusterKind::Text, kReplacement,
                      c.code_point == text::kNoCodePoint ? 1 : c.cells, 0});
    }
    return;
  }
  const char32_t cp = c.code_point;
  // Where ambiguous characters are narrow, a box-drawing character of one cell and the
  // continuation after it are one character of two cells, as the wide setting has it.
  if (open_ && narrow_ && pending_.kind == ClusterKind::Box && pending_.cells == 1) {
    const char32_t continuation = continuation_of(pending_.box);
    if (c.cells == 1 && cp == continuation) {
      text::append_utf8(cp, pending_.text);
      pending_.cells = 2;
      close(done);
      return;
    }
    // The space pass makes the continuing space and the space after it one full-width
    // space: its first cell continues the character, its second stays blank.
    if (continuation == U' ' && cp == 0x3000 && c.cells == 2) {
      pending_.cells = 2;
      close(done);
      done.push_back({ClusterKind::Blank, "\xE3\x80\x80", 1, 0});
      last_ = cp;
      return;
    }
  }
  if (joins(cp, c.cells)) {
    text::append_utf8(cp, pending_.text);
    pending_.cells += c.cells;
    if (pending_.kind == ClusterKind::Blank) pending_.kind = ClusterKind::Text;
  } else {
    close(done);
    open_ = true;
    pending_.kind = is_box_drawing(cp) ? ClusterKind::Box
                    : is_blank(cp)     ? ClusterKind::Blank
                                       : ClusterKind::Text;
    pending_.box = is_box_drawing(cp) ? cp : 0;
    text::append_utf8(cp, pending_.text);
    pending_.cells = c.cells;
  }
  last_ = cp;
  if (is_regional_indicator(cp)) ++regional_indicators_;
}

void ClusterBuilder::finish(std::vector<Cluster>& done) { close(done); }

}  // namespace kavprint
