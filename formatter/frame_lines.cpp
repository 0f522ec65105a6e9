// SPDX-License-Identifier: MIT
#include "formatter/frame_lines.h"

#include <string_view>

#include "text/cells.h"

namespace kavrile7 {
namespace {

// The four box characters of one rule line, code page 932 double-byte characters.
struct RuleShape {
  std::string_view left;
  std::string_view joint;
  std::string_view fill;
  std::string_view right;
};

constexpr RuleShape kTopRule = {"\x84\xA1", "\x84\xA6", "\x84\x9F", "\x84\xA2"};  // ┌ ┬ ─ ┐
constexpr RuleShape kSeparator = {"\x84\xA5", "\x84\xA9", "\x84\x9F", "\x84\xA7"};  // ├ ┼ ─ ┤
constexpr RuleShape kBoldSeparator = {"\x84\xBA", "\x84\xB9", "\x84\xAA", "\x84\xBC"};  // ┝ ┿ ━ ┥
constexpr RuleShape kBottomRule = {"\x84\xA4", "\x84\xA8", "\x84\x9F", "\x84\xA3"};  // └ ┴ ─ ┘
constexpr std::string_view kVerticalBar = "\x84\xA0";                                // │
constexpr std::string_view kLightBar = "\x84\x9F";                                   // ─
constexpr std::string_view kHeavyBar = "\x84\xAA";                                   // ━

// What follows a box character that is one cell wide, so that it fills two: the bar of
// its weight when it has an arm to the right, else a space.
std::string_view continuation_of(std::string_view box) {
  for (const RuleShape* shape : {&kTopRule, &kSeparator, &kBottomRule}) {
    if (box == shape->left || box == shape->joint || box == shape->fill) return kLightBar;
  }
  if (box == kBoldSeparator.left || box == kBoldSeparator.joint || box == kBoldSeparator.fill) {
    return kHeavyBar;
  }
  return " ";
}

// A box character as the code page writes it, two cells wide.
std::string glyph(std::string_view box, const text::CodePage& code_page) {
  std::string g = text::own_text(code_page, box);
  if (text::text_cells(code_page, g) == 1) g += text::own_text(code_page, continuation_of(box));
  return g;
}

// Bytes per bar or joint, one byte per cell of every column: a capacity to reserve.
std::size_t frame_line_length(const ColumnLayout& layout, std::size_t glyph_size) {
  std::size_t length = glyph_size;
  for (int c = 0; c < layout.column_count; ++c) {
    length += glyph_size + static_cast<std::size_t>(layout.column_width[c]) / 2 * glyph_size;
  }
  return length;
}

std::string build_rule(const ColumnLayout& layout, const RuleShape& shape,
                       const text::CodePage& code_page) {
  const std::string left = glyph(shape.left, code_page);
  const std::string joint = glyph(shape.joint, code_page);
  const std::string fill = glyph(shape.fill, code_page);
  std::string line;
  line.reserve(frame_line_length(layout, fill.size()));
  for (int c = 0; c < layout.column_count; ++c) {
    line += c == 0 ? left : joint;
    for (int i = 0; i < layout.column_width[c] / 2; ++i) line += fill;
  }
  line += glyph(shape.right, code_page);
  return line;
}

std::string build_header_row(const ColumnLayout& layout, const std::string& bar) {
  std::string line;
  line.reserve(frame_line_length(layout, bar.size()));
  for (int c = 0; c < layout.column_count; ++c) {
    line += bar;
    line += layout.column_name[c];
  }
  line += bar;
  return line;
}

}  // namespace

FrameLines build_frame_lines(const ColumnLayout& layout, std::optional<unsigned char> border_kind,
                             const text::CodePage& code_page) {
  FrameLines frames;
  frames.vertical_bar = glyph(kVerticalBar, code_page);
  frames.top_rule = build_rule(layout, kTopRule, code_page);
  frames.header_row = build_header_row(layout, frames.vertical_bar);
  frames.separator = build_rule(layout, kSeparator, code_page);
  if (border_kind == 'B') frames.bold_separator = build_rule(layout, kBoldSeparator, code_page);
  frames.bottom_rule = build_rule(layout, kBottomRule, code_page);
  return frames;
}

}  // namespace kavrile7
