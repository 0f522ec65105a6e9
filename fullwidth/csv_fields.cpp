// SPDX-License-Identifier: MIT
#include "fullwidth/csv_fields.h"

#include <array>
#include <string>
#include <string_view>

#include "text/csv.h"
#include "text/full_width.h"
#include "text/sjis_scanner.h"
#include "text/utf8.h"

namespace fullwidth {
namespace {

// The first byte of every half-width katakana under UTF-8, U+FF61..U+FF9F.
constexpr unsigned char kKanaFirst = 0xEF;

// Writes the text of the fields in full width, one byte at a time, as modes 1 and 2 do
// under the code page: under a byte-per-cell code page a byte with a full-width form
// where no double-byte character is open; under UTF-8 an ASCII character or a half-width
// katakana, whose three bytes it gathers, and a keycap sequence, which it gathers and
// leaves as it stands.
class TextWriter {
 public:
  TextWriter(const text::CodePage& code_page, platform::ByteWriter& out)
      : code_page_(code_page), out_(out) {
    for (int b = 0; b < 128; ++b) {
      ascii_[b] = code_page.unicode ? text::full_width_utf8(static_cast<char32_t>(b))
                                    : std::string();
    }
    for (int b = 0; b < 256; ++b) {
      table_[b] = text::to_full_width(code_page, static_cast<unsigned char>(b));
    }
  }

  // Whether a double-byte character is open before the next byte.
  bool inside() const { return inside_; }

  // A byte of a field's text.
  void text(unsigned char b) {
    if (!code_page_.unicode) {
      if (!inside_ && table_[b] >= 0x100) {
        out_.put(static_cast<unsigned char>(table_[b] >> 8));
        out_.put(static_cast<unsigned char>(table_[b] & 0xFF));
      } else {
        out_.put(b);
      }
      inside_ = text::inside_after(code_page_, inside_, b);
      return;
    }
    if (!kana_.empty() || b == kKanaFirst || text::is_keycap_base(b)) {
      kana_.push_back(static_cast<char>(b));
      take_kana();
      return;
    }
    if (b < 0x80 && !ascii_[b].empty()) {
      out_.write(ascii_[b]);
    } else {
      out_.put(b);
    }
  }

  // A quote of a quoted field's text, which the field holds as a pair: its full-width
  // form, or the pair where it has none.
  void text_quote() {
    if (code_page_.unicode || table_['"'] >= 0x100) {
      text('"');
    } else {
      out_.write("\"\"");
    }
  }

  // A byte of the structure, written as it stands; under UTF-8 always ASCII.
  void structure(unsigned char b) {
    flush();
    out_.put(b);
    inside_ = text::inside_after(code_page_, inside_, b);
  }

  // The bytes of an unfinished katakana, as they stand; the digit of an unfinished keycap
  // sequence in full width, the rest as it stands.
  void flush() {
    if (!kana_.empty() && text::is_keycap_base(static_cast<unsigned char>(kana_[0]))) {
      out_.write(ascii_[static_cast<unsigned char>(kana_[0])]);
      kana_.erase(0, 1);
    }
    out_.write(kana_);
    kana_.clear();
  }

 private:
  // Decides the gathered bytes of a katakana or a keycap sequence as soon as they tell.
  void take_kana() {
    const auto* p = reinterpret_cast<const unsigned char*>(kana_.data());
    if (text::is_keycap_base(p[0])) {
      const int keycap = text::keycap_at(p, kana_.size());
      if (keycap < 0) return;
      if (keycap > 0) {
        out_.write(kana_);  // a keycap: as it stands
        kana_.clear();
        return;
      }
      // No keycap: the digit in full width, the rest read again.
      const std::string rest = kana_.substr(1);
      out_.write(ascii_[p[0]]);
      kana_.clear();
      for (const char c : rest) text(static_cast<unsigned char>(c));
      return;
    }
    if (kana_.size() >= 2 && p[1] != 0xBD && p[1] != 0xBE) {
      // No katakana: the first byte stands alone, the rest is read again.
      const std::string rest = kana_.substr(1);
      out_.put(p[0]);
      kana_.clear();
      for (const char c : rest) text(static_cast<unsigned char>(c));
      return;
    }
    if (kana_.size() < 3) return;
    const char32_t c = 0xF000 | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    const std::string form =
        (p[2] & 0xC0) == 0x80 ? text::full_width_utf8(c) : std::string();
    if (form.empty()) {
      const std::string rest = kana_.substr(1);
      out_.put(p[0]);
      kana_.clear();
      for (const char r : rest) text(static_cast<unsigned char>(r));
      return;
    }
    out_.write(form);
    kana_.clear();
  }

  const text::CodePage& code_page_;
  platform::ByteWriter& out_;
  std::array<std::string, 128> ascii_;
  std::array<std::uint16_t, 256> table_{};
  std::string kana_;  // UTF-8: the bytes of a katakana or keycap sequence being gathered
  bool inside_ = false;
};

}  // namespace

std::int64_t convert_csv_fields(const text::CodePage& code_page,
                                std::optional<unsigned char> delimiter, platform::ByteReader& in,
                                platform::ByteWriter& out) {
  TextWriter writer(code_page, out);
  text::CsvState state = text::CsvState::FieldStart;
  std::int64_t line = 1;
  std::int64_t quote_line = 0;
  const auto take = [&](unsigned char b) {
    // As the formatter reads it: a line end whatever is open, a quote or a delimiter only
    // where no double-byte character is.
    const bool outside = !writer.inside();
    const text::CsvByte kind = b == '\n'                                ? text::CsvByte::LineEnd
                               : outside && b == '"'                    ? text::CsvByte::Quote
                               : outside && delimiter && b == *delimiter ? text::CsvByte::Delimiter
                                                                        : text::CsvByte::Data;
    const text::CsvState before = state;
    const text::CsvStep step = text::csv_step(state, kind);
    state = step.next;
    if (before == text::CsvState::QuoteInQuoted) {
      if (kind == text::CsvByte::Quote) {
        writer.text_quote();  // the second of a pair: one quote of the text
        return;
      }
      writer.structure('"');  // the quote before closed the field
    }
    if (kind == text::CsvByte::LineEnd) ++line;
    switch (step.action) {
      case text::CsvAction::Keep:
        if (kind == text::CsvByte::LineEnd) {
          writer.structure(b);  // a line end of the text has no other form
        } else {
          writer.text(b);
        }
        break;
      case text::CsvAction::Drop:
        // An opening quote, or one that may close the field: the next byte tells.
        if (state == text::CsvState::Quoted) {
          quote_line = line;
          writer.structure(b);
        }
        break;
      case text::CsvAction::EndField:
      case text::CsvAction::EndRecord:
        writer.structure(b);
        break;
    }
  };
  // A byte order mark at the start is copied and is no part of the first field; bytes that
  // only begin like one are text.
  const std::string_view mark = code_page.byte_order_mark;
  std::string start;
  bool decided = mark.empty();
  for (std::string_view chunk; !out.failed() && !(chunk = in.peek_chunk()).empty();
       in.skip(chunk.size())) {
    for (const char c : chunk) {
      if (!decided) {
        start.push_back(c);
        if (mark.starts_with(start) && start.size() < mark.size()) continue;
        decided = true;
        if (start == mark) {
          out.write(start);
        } else {
          for (const char s : start) take(static_cast<unsigned char>(s));
        }
        continue;
      }
      take(static_cast<unsigned char>(c));
    }
  }
  if (!decided) {
    for (const char s : start) take(static_cast<unsigned char>(s));
  }
  if (state == text::CsvState::QuoteInQuoted) writer.structure('"');
  writer.flush();
  return state == text::CsvState::Quoted ? quote_line : 0;
}

}  // namespace fullwidth
