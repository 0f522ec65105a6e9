// SPDX-License-Identifier: MIT
#include "formatter/work_escape.h"

#include <algorithm>

#include "formatter/work_record.h"

namespace kavrile7 {

// Each match is replaced by kEscapedVerticalTab plus, under CSV, a second byte telling which it
// was; outside CSV only terminators are searched for, each becoming the lone escape byte. Under
// CSV, "a\nb" goes out as "a", the escape, kCsvLineEnd, "b".
void write_escaped(std::string_view text, bool csv, platform::ByteWriter& work) {
  // The next 0B and, under a CSV reading, the next line end, each found once.
  std::size_t tab = text.find(kFieldTerminator);
  std::size_t line_end = csv ? text.find('\n') : std::string_view::npos;
  std::size_t from = 0;
  while (tab != std::string_view::npos || line_end != std::string_view::npos) {
    // npos is the largest size_t, so a search that found nothing never wins the minimum.
    const std::size_t at = std::min(tab, line_end);
    work.write_as_is(text.substr(from, at - from));
    work.put(kEscapedVerticalTab);
    if (at == tab) {
      if (csv) work.put(kCsvVerticalTab);
      tab = text.find(kFieldTerminator, at + 1);
    } else {
      work.put(kCsvLineEnd);
      line_end = text.find('\n', at + 1);
    }
    from = at + 1;
  }
  work.write_as_is(text.substr(from));
}

std::size_t append_unescaped(std::string_view raw, bool csv, std::string& out) {
  const std::size_t start = out.size();
  if (!csv) {
    out.append(raw);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), kEscapedVerticalTab,
                 kFieldTerminator);
    return raw.size();
  }
  std::size_t taken = 0;
  for (std::size_t at; (at = raw.find(kEscapedVerticalTab, taken)) != std::string_view::npos;) {
    out.append(raw.substr(taken, at - taken));
    // Returning at keeps the lone escape byte unread: with raw "ab" plus an escape, "ab" is
    // appended and 2 returned.
    if (at + 1 == raw.size()) return at;  // the escape's letter comes with the next piece
    out.push_back(raw[at + 1] == kCsvLineEnd ? '\n' : kFieldTerminator);
    taken = at + 2;
  }
  out.append(raw.substr(taken));
  return raw.size();
}

}  // namespace kavrile7
