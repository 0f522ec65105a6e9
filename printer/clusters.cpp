// SPDX-License-Identifier: MIT
#include "printer/clusters.h"

#include "printer/box_drawing.h"
#include "text/utf8.h"

namespace kavprint {
namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool is_blank(char32_t c) { return c == U' ' || c == 0x3000; }

}  // namespace

void ClusterBuilder::close(std::vector<Cluster>& done) {
  if (!open_) return;
  done.push_back(std::move(pending_));
  pending_ = Cluster{};
  open_ = false;
}

void ClusterBuilder::add(const text::Character& c, std::vector<Cluster>& done) {
  const text::CodePointClass k = text::character_class(c);
  const bool begins = breaker_.begins_cluster(k, c.bytes);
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
      return;
    }
  }
  const bool joins = open_ && !begins && pending_.kind != ClusterKind::Box &&
                     !is_box_drawing(cp) && !is_blank(cp);
  if (joins) {
    text::append_utf8(cp, pending_.text);
    if (pending_.kind == ClusterKind::Blank) pending_.kind = ClusterKind::Text;
  } else {
    close(done);
    open_ = true;
    pending_.kind = is_box_drawing(cp) ? ClusterKind::Box
                    : is_blank(cp)     ? ClusterKind::Blank
                                       : ClusterKind::Text;
    pending_.box = is_box_drawing(cp) ? cp : 0;
    text::append_utf8(cp, pending_.text);
    cells_.clear();
  }
  cells_.add(cp, k, c.cells);
  pending_.cells = cells_.cells();
}

void ClusterBuilder::finish(std::vector<Cluster>& done) { close(done); }

}  // namespace kavprint
