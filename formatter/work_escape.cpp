#include "formatter/work_escape.h"

#include <algorithm>

#include "formatter/work_record.h"

namespace kavrile7 {

void write_escaped(std::string_view text, bool csv, platform::ByteWriter& work) {
  const std::string_view specials = csv ? std::string_view("\x0B\n") : std::string_view("\x0B");
  for (std::size_t at; (at = text.find_first_of(specials)) != std::string_view::npos;) {
    work.write_as_is(text.substr(0, at));
    work.put(kEscapedVerticalTab);
    if (csv) work.put(text[at] == '\n' ? kCsvLineEnd : kCsvVerticalTab);
    text.remove_prefix(at + 1);
  }
  work.write_as_is(text);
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
    if (at + 1 == raw.size()) return at;  // the escape's letter comes with the next piece
    out.push_back(raw[at + 1] == kCsvLineEnd ? '\n' : kFieldTerminator);
    taken = at + 2;
  }
  out.append(raw.substr(taken));
  return raw.size();
}

}  // namespace kavrile7
