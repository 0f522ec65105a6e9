// SPDX-License-Identifier: MIT
#include "fuzz/ruled_check.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/cell_model.h"
#include "fuzz/fuzz_support.h"
#include "text/sjis_scanner.h"

namespace fuzz {
namespace {

// "(総件数:", which begins the total line, as code page 932 and UTF-8 write it.
constexpr std::string_view kTotalPrefix932 = "(\x91\x8D\x8C\x8F\x90\x94:";
constexpr std::string_view kTotalPrefixUtf8 = "(\xE7\xB7\x8F\xE4\xBB\xB6\xE6\x95\xB0:";

// Walks the written listing line by line.
class ListingReader {
 public:
  explicit ListingReader(std::string_view text) : text_(text) {}

  // The next line, without the CR LF that ends it.
  std::string_view line() {
    const std::size_t lf = text_.find('\n', pos_);
    check(lf != std::string_view::npos && lf > pos_ && text_[lf - 1] == '\r',
          "every line ends in CR LF");
    const std::string_view result = text_.substr(pos_, lf - 1 - pos_);
    pos_ = lf + 1;
    return result;
  }

  bool at(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }

  bool take(std::string_view prefix) {
    if (!at(prefix)) return false;
    pos_ += prefix.size();
    return true;
  }

  bool at_end() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The column texts of one record, [sub-line][column], as split_row cut them.
using Slices = std::vector<std::vector<std::string_view>>;

// Checks that column's slices from first on hold line (a text without line ends) as the
// wrap must place it (see check_ruled_listing). inside tells whether a double-byte
// character is open before the line, and after it on return. Returns the number of
// sub-lines it takes: at least one, an empty line too.
std::size_t check_line(const Slices& slices, std::size_t first, std::size_t column,
                       std::string_view line, std::size_t width, const text::CodePage& code_page,
                       bool& inside) {
  std::size_t p = 0;  // the next byte of line to find
  for (std::size_t s = first;; ++s) {
    check(s < slices.size(), "a record has as many sub-lines as its tallest cell needs");
    const std::string_view slice = slices[s][column];
    std::size_t i = 0;      // bytes of slice that hold text
    bool moved_on = false;  // a byte that would leave a character open met the last place
    while (p < line.size()) {
      const ModelCharacter ch = model_character(code_page, line.substr(p));
      if (!code_page.unicode) {
        const bool open =
            text::inside_after(code_page, inside, static_cast<unsigned char>(line[p]));
        if (open && i + 1 == width) {
          moved_on = true;
          break;
        }
        if (!slice.substr(i).starts_with(line.substr(p, 1))) break;
        inside = open;
      } else if (!slice.substr(i).starts_with(line.substr(p, ch.bytes))) {
        break;
      }
      i += ch.bytes;
      p += ch.bytes;
    }
    check(slice.find_first_not_of(' ', i) == std::string_view::npos,
          "a sub-line of a cell holds the next characters of its text, then only spaces");
    if (p == line.size()) return s - first + 1;
    if (code_page.unicode) {
      check(may_end_at(code_page, line, p, model_cells(code_page, slice.substr(0, i)), width),
            "a sub-line ends before its text only where the next cluster does not fit, and "
            "inside a cluster only when it is wider than the column");
    } else {
      check(i == width || moved_on,
            "a sub-line ends before its text only when full or before a byte that would leave "
            "a character open on its last place");
    }
  }
}

// Checks that column's slices hold text: its lines (a CSV reading's texts hold line ends)
// each from the start of a sub-line, one after the other, an empty line taking an empty
// sub-line; then nothing. Returns the number of sub-lines the text takes.
std::size_t check_cell(const Slices& slices, std::size_t column, std::string_view text,
                       std::size_t width, const text::CodePage& code_page, bool& inside) {
  std::size_t used = 0;
  if (!text.empty()) {
    for (std::size_t from = 0;;) {
      const std::size_t lf = text.find('\n', from);
      used += check_line(slices, used, column, text.substr(from, lf - from), width, code_page,
                         inside);
      if (lf == std::string_view::npos) break;
      from = lf + 1;
    }
  }
  for (std::size_t s = used; s < slices.size(); ++s) {
    check(slices[s][column].find_first_not_of(' ') == std::string_view::npos,
          "every byte of a cell's text is printed, in order, and nothing after it");
  }
  return used;
}

// Reads the sub-lines of one record and checks them against its column texts. Returns
// their number.
std::size_t check_record(ListingReader& reader, const kavrile7::PageSetup& setup,
                         const Record& record, std::string_view bar, std::size_t table_cells) {
  const kavrile7::ColumnLayout& layout = setup.layout;
  Slices slices;
  while (reader.at(bar)) {
    const std::string_view sub_line = reader.line();
    check(model_cells(setup.code_page, sub_line) == table_cells,
          "every sub-line is as wide as the table");
    slices.push_back(split_row(sub_line, layout, setup.code_page));
  }
  // The wrap goes through the columns in order, a character left open by one column's
  // text carrying into the next column's; every record starts outside one.
  bool inside = false;
  std::size_t height = 0;
  for (int c = 0; c < layout.column_count; ++c) {
    const auto column = static_cast<std::size_t>(c);
    const std::string_view text = column < record.size() ? record[column] : std::string_view();
    height = std::max(
        height, check_cell(slices, column, text, static_cast<std::size_t>(layout.column_width[c]),
                           setup.code_page, inside));
  }
  check(height == slices.size(), "a record has as many sub-lines as its tallest cell needs");
  return slices.size();
}

}  // namespace

void check_ruled_listing(std::string_view written, const kavrile7::PageSetup& setup,
                         const std::vector<Record>& records) {
  const text::CodePage& code_page = setup.code_page;
  const kavrile7::FrameLines& frames = setup.frames;
  std::size_t table_cells = 2;
  for (int c = 0; c < setup.layout.column_count; ++c) {
    table_cells += 2 + static_cast<std::size_t>(setup.layout.column_width[c]);
  }
  const bool bold = setup.heading.border_kind == 'B';
  const std::string& head_separator = bold ? frames.bold_separator : frames.separator;
  for (const std::string* rule : {&frames.top_rule, &frames.header_row, &frames.separator,
                                  &head_separator, &frames.bottom_rule}) {
    check(model_cells(code_page, *rule) == table_cells, "every frame line is as wide as the table");
  }
  const std::vector<std::string_view> names = split_row(frames.header_row, setup.layout, code_page);
  for (int c = 0; c < setup.layout.column_count; ++c) {
    check(names[static_cast<std::size_t>(c)] == setup.layout.column_name[c],
          "the header row shows the column names");
  }
  // The date line stands one cell short of the table's right edge: the date text's LF
  // counts as a cell of its own.
  std::string date_line;
  if (setup.heading.date_kind != 'N') {
    const std::size_t date_cells = model_cells(code_page, setup.date_text);
    if (date_cells < table_cells) date_line.assign(table_cells - date_cells, ' ');
    date_line += setup.date_text.substr(0, setup.date_text.size() - 1);  // without its LF
  }
  const std::string bar = vertical_bar(code_page);
  const std::string_view total_prefix = code_page.unicode ? kTotalPrefixUtf8 : kTotalPrefix932;

  ListingReader reader(written);
  const auto record_count = static_cast<std::int64_t>(records.size());
  std::int64_t page = 0;
  std::int64_t printed = 0;
  while (!reader.at(total_prefix)) {
    ++page;
    if (setup.form_feeds && page > 1) check(reader.take("\f"), "a form feed before every page");
    if (setup.heading.date_kind != 'N') check(reader.line() == date_line, "the date line");
    check(reader.line() == setup.heading.title, "the title");
    check(reader.line() == frames.top_rule, "the top rule");
    check(reader.line() == frames.header_row, "the header row");
    check(reader.line() == head_separator, "the separator under the header");
    std::int64_t counted = 5;
    for (;;) {
      check(printed < record_count, "no more records than the data pass wrote");
      const Record& record = records[static_cast<std::size_t>(printed)];
      ++printed;
      counted += static_cast<std::int64_t>(check_record(reader, setup, record, bar, table_cells));
      const bool last = printed == record_count;
      const std::string_view after = reader.line();
      if (after == frames.separator) {
        check(counted < setup.heading.lines_per_page && !last,
              "a separator only between two records of a page that is not full");
        ++counted;
        continue;
      }
      check(after == frames.bottom_rule, "a record is followed by a separator or the foot");
      check(counted >= setup.heading.lines_per_page || last,
            "a page ends when it is full or after the last record");
      const std::string number = "- " + std::to_string(page) + " -";
      const auto half = static_cast<std::int64_t>(table_cells / 2);
      const std::int64_t spaces = half - static_cast<std::int64_t>(number.size() / 2);
      check(reader.line() ==
                std::string(static_cast<std::size_t>(std::max<std::int64_t>(spaces, 0)), ' ') +
                    number,
            "the centred page number");
      break;
    }
  }
  check(printed == record_count, "every record written is printed");
  check(reader.line() == std::string(total_prefix) + std::to_string(record_count) + ")",
        "the total line counts the records");
  if (setup.form_feeds) check(reader.take("\f"), "a form feed after the total line in mode P");
  check(reader.at_end(), "nothing after the total line");
}

}  // namespace fuzz
