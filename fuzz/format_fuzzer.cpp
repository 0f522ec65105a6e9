// SPDX-License-Identifier: MIT
// Fuzzes the format file: reading its items through a text-mode reader, building the
// column layout and the frame lines.
//
// Input: read size, code page, border kind, then the format file. Widths are display
// cells (see cell_model.h): bytes under a byte-per-cell code page, the cells of the
// characters under UTF-8, whose frame lines are built in UTF-8 as the programs do.

#include <cstdint>
#include <string>
#include <vector>

#include "formatter/format_file.h"
#include "formatter/frame_lines.h"
#include "formatter/messages.h"
#include "formatter/tokens.h"
#include "fuzz/cell_model.h"
#include "fuzz/fuzz_support.h"
#include "text/sjis_scanner.h"
#include "platform/text_stream.h"

namespace {

using fuzz::check;
using kavrile7::ColumnLayout;
using kavrile7::ItemSpec;

void check_items(const std::vector<ItemSpec>& items) {
  check(items.size() <= kavrile7::kMaxItems, "at most 100 items are read");
  for (const ItemSpec& item : items) {
    check(!item.name.empty(), "every item has a name");
    for (const char b : item.name) {
      check(!kavrile7::is_token_space(static_cast<unsigned char>(b)), "a name is one token");
    }
    check(item.width >= 1, "every width is at least 1");
    check(!item.is_output || item.width % 2 == 0, "an output item's width is even");
    check(item.output_order >= 0 && item.output_order <= 100, "output orders lie in 1 to 100");
  }
}

// A column name must not end inside a double-byte character: its lead byte would take
// the first byte of the vertical bar after it as its trail byte and break the header row.
bool ends_outside_a_character(const std::string& name, const text::CodePage& code_page) {
  text::SjisScanner scanner(code_page, /*control_marking=*/false);
  for (const char b : name) scanner.classify(static_cast<unsigned char>(b));
  return !scanner.inside();
}

void check_layout(const ColumnLayout& layout, const text::CodePage& code_page) {
  check(layout.column_count >= 1 && layout.column_count <= kavrile7::kMaxItems, "1 to 100 columns");
  std::int64_t total = 0;
  for (int c = 0; c < layout.column_count; ++c) {
    const std::int32_t width = layout.column_width[c];
    check(width >= 2 && width % 2 == 0, "every column is even and at least 2 wide");
    check(fuzz::model_cells(code_page, layout.column_name[c]) == static_cast<std::size_t>(width),
          "every column name fills its width exactly");
    check(ends_outside_a_character(layout.column_name[c], code_page),
          "no column name ends in half a character");
    total += width;
  }
  check(total == layout.total_width && total <= kavrile7::kMaxTotalWidth,
        "the total width is the sum of the widths, at most 512");

  // Every column receives exactly one field, and only fields of output items go to one.
  std::vector<int> fields_per_column(static_cast<std::size_t>(layout.column_count), 0);
  for (int k = -1; k <= kavrile7::kMaxItems; ++k) {
    const int column = kavrile7::column_of_field(layout, k);
    if (column < 0) continue;
    check(k < layout.item_count && layout.item_is_output[k], "only output items are printed");
    check(column < layout.column_count, "a field goes to an existing column");
    ++fields_per_column[column];
  }
  for (const int n : fields_per_column) check(n == 1, "each column shows exactly one field");
}

// Under UTF-8 a column name is its item's name cut between two characters, never before
// a zero-width one, where the next character would reach past the column, then padded
// with half-width spaces. Names hold no spaces, so the padding is every space at the end.
void check_names_cut_by_cells(const std::vector<ItemSpec>& items, const ColumnLayout& layout,
                              const text::CodePage& code_page) {
  for (int k = 0; k < layout.item_count; ++k) {
    const ItemSpec& item = items[static_cast<std::size_t>(k)];
    if (!item.is_output) continue;
    const int column = item.output_order - 1;
    const std::string_view shown = layout.column_name[column];
    const std::string_view kept = shown.substr(0, shown.find_last_not_of(' ') + 1);
    check(std::string_view(item.name).starts_with(kept), "a column name begins its item's name");
    std::string_view rest = item.name;
    while (rest.size() > item.name.size() - kept.size()) {
      rest.remove_prefix(fuzz::model_character(code_page, rest).bytes);
    }
    check(rest.size() == item.name.size() - kept.size(), "a column name ends between characters");
    if (rest.empty()) continue;
    check(fuzz::may_end_at(code_page, item.name, kept.size(), fuzz::model_cells(code_page, kept),
                           static_cast<std::size_t>(layout.column_width[column])),
          "a column name is cut only where the next cluster does not fit");
  }
}

// Under UTF-8: what follows a box character of the rules where it is one cell wide, to
// make it two: the bar of its weight after one with an arm to the right, else a space.
char32_t continuation_of(char32_t box) {
  switch (box) {
    case 0x250C:  // ┌
    case 0x251C:  // ├
    case 0x2514:  // └
    case 0x252C:  // ┬
    case 0x253C:  // ┼
    case 0x2534:  // ┴
    case 0x2500:  // ─
      return 0x2500;
    case 0x251D:  // ┝
    case 0x253F:  // ┿
    case 0x2501:  // ━
      return 0x2501;
    default:
      return U' ';
  }
}

// The four box characters of a rule: its left end, the joints between columns, the
// horizontal bar and its right end.
struct RuleShape {
  char32_t left, joint, fill, right;
};

// Under UTF-8: the rule is a row of box characters of its shape, each two cells wide (one
// followed by its continuation where ambiguous characters are narrow), with its ends and
// joints where the columns begin, the horizontal bar everywhere else.
void check_rule_by_cells(std::string_view rule, const RuleShape& shape, const ColumnLayout& layout,
                         const text::CodePage& code_page) {
  std::vector<char32_t> boxes;  // one for every two cells
  while (!rule.empty()) {
    const fuzz::ModelCharacter box = fuzz::model_character(code_page, rule);
    rule.remove_prefix(box.bytes);
    if (box.cells == 1) {
      check(code_page.narrow_ambiguous, "a box character is one cell only when narrow");
      check(!rule.empty(), "a one-cell box character has its continuation");
      const fuzz::ModelCharacter next = fuzz::model_character(code_page, rule);
      check(next.code_point == continuation_of(box.code_point),
            "a one-cell box character is followed by its continuation");
      rule.remove_prefix(next.bytes);
    } else {
      check(box.cells == 2 && !code_page.narrow_ambiguous,
            "a box character is two cells where ambiguous characters are wide");
    }
    boxes.push_back(box.code_point);
  }
  std::vector<char32_t> expected;
  for (int c = 0; c < layout.column_count; ++c) {
    expected.push_back(c == 0 ? shape.left : shape.joint);
    expected.insert(expected.end(), static_cast<std::size_t>(layout.column_width[c] / 2),
                    shape.fill);
  }
  expected.push_back(shape.right);
  check(boxes == expected, "a rule's joints stand where the columns begin");
}

void check_frames(const kavrile7::FrameLines& frames, const ColumnLayout& layout, bool bold,
                  const text::CodePage& code_page) {
  const std::size_t cells =
      2 + static_cast<std::size_t>(2 * layout.column_count + layout.total_width);
  check(fuzz::model_cells(code_page, frames.top_rule) == cells,
        "the top rule is 2 cells per bar plus the widths");
  for (const std::string* line : {&frames.header_row, &frames.separator, &frames.bottom_rule}) {
    check(fuzz::model_cells(code_page, *line) == cells,
          "every frame line is as wide as the top rule");
  }
  check(bold == !frames.bold_separator.empty(), "a bold separator for B only");
  if (bold) {
    check(fuzz::model_cells(code_page, frames.bold_separator) == cells,
          "the bold separator is as wide as the top rule");
  }
  check(frames.vertical_bar == fuzz::vertical_bar(code_page), "the vertical bar");
  // In the header row, a vertical bar before every column and after the last, and
  // between them the column names.
  const std::vector<std::string_view> names = fuzz::split_row(frames.header_row, layout, code_page);
  for (int c = 0; c < layout.column_count; ++c) {
    check(names[static_cast<std::size_t>(c)] == layout.column_name[c],
          "the header row shows the column names");
  }
  if (code_page.unicode) {
    check_rule_by_cells(frames.top_rule, {0x250C, 0x252C, 0x2500, 0x2510}, layout, code_page);
    check_rule_by_cells(frames.separator, {0x251C, 0x253C, 0x2500, 0x2524}, layout, code_page);
    check_rule_by_cells(frames.bottom_rule, {0x2514, 0x2534, 0x2500, 0x2518}, layout, code_page);
    if (bold) {
      check_rule_by_cells(frames.bold_separator, {0x251D, 0x253F, 0x2501, 0x2525}, layout,
                          code_page);
    }
    return;
  }
  // The rules are box-drawing characters only: a run of whole double-byte characters.
  if (code_page.number != 932) return;
  for (const std::string* line : {&frames.top_rule, &frames.separator, &frames.bottom_rule}) {
    for (std::size_t i = 0; i < line->size(); i += 2) {
      check(static_cast<unsigned char>((*line)[i]) == 0x84, "rules are box characters");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::size_t read_size = fuzz::pick_read_size(in);
  const text::CodePage& code_page = fuzz::pick_code_page(in);
  const bool bold = in.pick(2) == 1;
  const std::string file = in.rest();

  platform::StringSource source(file, read_size);
  platform::ByteReader reader(source, platform::FileMode::Text);
  const platform::Outcome<std::vector<ItemSpec>> items = kavrile7::read_item_specs(reader);
  if (!items.ok()) {
    check(items.failure().message == kavrile7::kFormatContentMessage,
          "a bad item line gives the format content message");
    return 0;
  }
  check_items(items.value());

  const platform::Outcome<ColumnLayout> layout =
      kavrile7::build_column_layout(items.value(), code_page);
  if (!layout.ok()) {
    const std::string& message = layout.failure().message;
    check(message == kavrile7::kTotalWidthMessage || message == kavrile7::kOutputOrderMessage,
          "a layout is refused for its total width or its output order");
    return 0;
  }
  check_layout(layout.value(), code_page);
  if (code_page.unicode) check_names_cut_by_cells(items.value(), layout.value(), code_page);
  const std::optional<unsigned char> border =
      bold ? std::optional<unsigned char>('B') : std::optional<unsigned char>('R');
  check_frames(kavrile7::build_frame_lines(layout.value(), border, code_page), layout.value(), bold,
               code_page);
  return 0;
}
