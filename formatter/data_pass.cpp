#include "formatter/data_pass.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sjis/sjis_scanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrile7 {
namespace {

// What a byte does, given the class the scanner gave it.
enum Action : std::uint8_t {
  kData,         // collected when its field is kept
  kDelimiter,    // ends the open field
  kDrop,         // a double quote in quote mode
  kLineEnd,      // LF, whatever its class
  kVerticalTab,  // data byte 0B, stored escaped
};

// Scanner states of code_page.next_state: 0 Control, 1 Single, 2 Lead, 3 Trail (outside,
// last class), 4 inside (Lead).
using ActionTable = std::array<std::array<std::uint8_t, 256>, sjis::kScannerStates>;

ActionTable make_actions(const HeadingSpec& heading) {
  ActionTable t{};
  for (int state = 0; state < sjis::kScannerStates; ++state) {
    const bool below_lead = state == 0 || state == 1;
    const bool single = state == 1;
    for (int b = 0; b < 256; ++b) {
      Action a = kData;
      if (below_lead && b == heading.delimiter) {
        a = kDelimiter;
      } else if (heading.quote_mode && b == '"' && single) {
        a = kDrop;
      } else if (b == '\n') {
        a = kLineEnd;
      } else if (b == kFieldTerminator) {
        a = kVerticalTab;
      }
      t[state][b] = a;
    }
  }
  return t;
}

// Byte flags of the fast loop, which tracks only whether the scanner is inside a
// double-byte character. That is enough when the delimiter byte, read outside a character,
// is always Single or Control (a printable, kana or control byte) or never ends a field (a
// lead byte): then a byte's action depends on the byte and that one bit alone.
enum FastFlag : std::uint8_t { kLeadByte = 1, kTrailByte = 2, kSpecial = 4 };
struct FastFlags {
  std::array<std::uint8_t, 256> flags{};
  // The special bytes, each repeated in all eight bytes of a word, for testing eight data
  // bytes at once.
  std::array<std::uint64_t, 4> special_words{};
  int special_count = 0;
};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// True when no byte of the word is zero (exact, not an estimate).
constexpr bool has_zero_byte(std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; }

std::optional<FastFlags> make_fast_flags(const HeadingSpec& heading, const sjis::CodePage& cp) {
  const std::uint8_t d = cp.sets[heading.delimiter];
  const bool delimiter_acts = d & (sjis::kPrintable | sjis::kKana | sjis::kControl);
  if (!delimiter_acts && !(d & sjis::kLead)) return std::nullopt;
  FastFlags f;
  for (int b = 0; b < 256; ++b) {
    // No code page has a lead byte below 80, which the word test below relies on.
    if (cp.sets[b] & sjis::kLead) f.flags[b] |= kLeadByte;
    if (cp.sets[b] & sjis::kTrail) f.flags[b] |= kTrailByte;
  }
  auto special = [&f](unsigned char b) {
    f.flags[b] |= kSpecial;
    if (b < 0x80) f.special_words[f.special_count++] = kOnes * b;
  };
  special('\n');
  special(static_cast<unsigned char>(kFieldTerminator));
  if (delimiter_acts) special(heading.delimiter);
  if (heading.quote_mode) special('"');
  return f;
}

#if defined(__SSE2__)
// The special bytes of the block loop, each tested in sixteen bytes at once; unused
// places repeat the first. The loop does not classify the bytes between special bytes:
// whether a character is open matters only before a delimiter or double quote, and it
// reads that back from there (sjis::inside_after_text), which needs every lead byte of the
// code page to be a trail byte.
struct BlockSets {
  std::array<unsigned char, 4> specials{};
};

// A delimited record keeps a data byte 0B as it is, so there 0B needs no look unless it
// is the delimiter.
std::optional<BlockSets> make_block_sets(const FastFlags& fast, const sjis::CodePage& cp,
                                         unsigned char delimiter, RecordForm form) {
  if (!cp.leads_are_trails) return std::nullopt;
  BlockSets sets;
  std::size_t count = 0;
  for (int b = 0; b < 256; ++b) {
    const bool kept_as_is =
        form == RecordForm::Delimited && b == kFieldTerminator && b != delimiter;
    if ((fast.flags[b] & kSpecial) && !kept_as_is) {
      sets.specials[count++] = static_cast<unsigned char>(b);
    }
  }
  for (std::size_t i = count; i < sets.specials.size(); ++i) sets.specials[i] = sets.specials[0];
  return sets;
}
#endif  // __SSE2__

// The line being split: its text in one buffer (the kept field texts side by side, or,
// in the block loop, every byte of the line), and where each column's text lies in it.
class LineSplitter {
 public:
  LineSplitter(const HeadingSpec& heading, const ColumnLayout& layout, RecordForm form)
      : delimited_(form == RecordForm::Delimited),
        delimiter_(static_cast<char>(heading.delimiter)),
        stored_vertical_tab_(delimited_ ? kFieldTerminator : kEscapedVerticalTab),
        column_count_(layout.column_count),
        limit_(heading.record_limit),
        start_(static_cast<std::size_t>(layout.column_count)),
        end_(static_cast<std::size_t>(layout.column_count)),
        reached_(static_cast<std::size_t>(layout.column_count), 0) {
    int j = 0;
    for (int k = 0; k < kMaxItems; ++k) {
      if (k < layout.item_count && layout.item_is_output[k]) {
        keep_[k] = true;
        column_of_output_[j] = layout.output_item_order[j] - 1;
        ++j;
      }
    }
    open_field(0);
  }

  // Takes the bytes of one chunk; returns false when the record limit ended the pass.
  bool take(std::string_view chunk, const ActionTable& actions,
            const std::array<std::array<std::uint8_t, 256>, sjis::kScannerStates>& next,
            sjis::ByteWriter& work);

  // The same as take(), for a run whose delimiter suits the fast flags.
  bool take_fast(std::string_view chunk, const FastFlags& fast, unsigned char delimiter,
                 sjis::ByteWriter& work);

#if defined(__SSE2__)
  // The same as take_fast(), sixteen bytes at a time: every byte of the line is copied
  // to the line's text, the kept fields are marked in it, and only special bytes are
  // looked at one by one. Precondition: make_block_sets() gave sets for code_page.
  bool take_blocks(std::string_view chunk, const BlockSets& sets,
                   const sjis::CodePage& code_page, const FastFlags& fast,
                   unsigned char delimiter, sjis::ByteWriter& work);
#endif

  // The input ended: a last line without LF is a line like any other.
  void finish(sjis::ByteWriter& work) {
    if (line_started_) end_line(work);
  }

  std::int64_t records() const { return records_; }
  std::uint8_t state = 1;  // scanner state, carried over line ends
  bool inside = false;     // the fast loop's scanner state

 private:
  // Opens the next field, whose text begins at start.
  void open_field(std::size_t start) {
    kept_ = field_ < kMaxItems && keep_[field_] && closed_ < column_count_;
    if (kept_) start_[column_of_output_[closed_]] = start;
  }

  // Ends the open field at length_; the next one begins at next_start.
  void close_field(std::size_t next_start) {
    if (field_ >= kMaxItems) return;  // delimiters after the 100th field are ignored
    if (kept_) {
      const int c = column_of_output_[closed_];
      end_[c] = length_;
      reached_[c] = 1;
      if (c > highest_) highest_ = c;
      ++closed_;
    }
    ++field_;
    open_field(next_start);
  }

  // Writes the line's record; the next line's text begins at next_start. Returns false
  // when the line exceeds the record limit.
  bool end_line(sjis::ByteWriter& work, std::size_t next_start = 0);

  // Writes the columns 0 to highest of the line and its line end to the work file.
  void write_record(int highest, sjis::ByteWriter& work);

  // Writes column c's text and what follows it in the record's form.
  void write_column(int c, sjis::ByteWriter& work) const;

  // Moves the open line's text to the start of the buffer.
  void move_line_to_front();

  const bool delimited_;
  const char delimiter_;
  const char stored_vertical_tab_;  // what a data byte 0B is written as
  const int column_count_;
  const std::optional<std::int32_t> limit_;
  std::array<bool, kMaxItems + 1> keep_{};
  std::array<int, kMaxItems> column_of_output_{};
  std::string text_;  // grows to a chunk and the longest line; bytes from line_begin_ to
                      // length_ are the open line's
  std::size_t length_ = 0;
  std::size_t line_begin_ = 0;  // where the open line's text begins
  std::vector<std::size_t> start_;
  std::vector<std::size_t> end_;
  std::vector<char> reached_;  // whether each column received a field on this line
  int field_ = 0;    // position of the open field, 0 to 100
  int closed_ = 0;   // output fields ended by a delimiter
  int highest_ = -1; // highest column that received a field
  bool kept_ = false;
  bool line_started_ = false;
  std::int64_t lines_ = 0;
  std::int64_t records_ = 0;
};

bool LineSplitter::take(std::string_view chunk, const ActionTable& actions,
                        const std::array<std::array<std::uint8_t, 256>, sjis::kScannerStates>& next,
                        sjis::ByteWriter& work) {
  // Room for the whole chunk, so that data bytes go in without a check each: every input
  // byte adds at most one byte to the line's text. The 16 more let end_line() copy
  // fields 16 bytes at a time.
  if (text_.size() < length_ + chunk.size() + 16) text_.resize(length_ + chunk.size() + 16);
  char* const base = text_.data();
  char* out = base + length_;
  std::uint8_t st = state;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const unsigned char* const end = p + chunk.size();
  while (p < end) {
    const unsigned char b = *p++;
    st = next[st][b];
    const std::uint8_t a = actions[st][b];
    if (a == kData) {
      line_started_ = true;
      if (kept_) *out++ = static_cast<char>(b);
      continue;
    }
    length_ = static_cast<std::size_t>(out - base);
    switch (a) {
      case kDelimiter:
        line_started_ = true;
        close_field(length_);
        break;
      case kDrop:
        line_started_ = true;
        break;
      case kVerticalTab:
        line_started_ = true;
        if (kept_) base[length_++] = stored_vertical_tab_;
        break;
      case kLineEnd:
        if (!end_line(work)) {
          state = st;
          return false;
        }
        break;
    }
    out = base + length_;
  }
  length_ = static_cast<std::size_t>(out - base);
  state = st;
  return true;
}

bool LineSplitter::take_fast(std::string_view chunk, const FastFlags& fast,
                             unsigned char delimiter, sjis::ByteWriter& work) {
  if (text_.size() < length_ + chunk.size() + 16) text_.resize(length_ + chunk.size() + 16);
  char* const base = text_.data();
  char* out = base + length_;
  bool in = inside;
  bool started = line_started_;
  bool kept = kept_;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const unsigned char* const end = p + chunk.size();
  const auto& flags = fast.flags;
  while (p < end) {
    if (!in) {
      // Eight bytes below 80 with no special byte among them leave the scanner outside
      // and are all data: copied at once.
      if (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        bool plain = (word & kHighBits) == 0;
        for (int i = 0; plain && i < fast.special_count; ++i) {
          plain = !has_zero_byte(word ^ fast.special_words[i]);
        }
        if (plain) {
          std::memcpy(out, p, 8);
          out += kept ? 8 : 0;
          p += 8;
          started = true;
          continue;
        }
      }
      // A whole double-byte character: a lead byte and a trail byte are data whatever
      // their values.
      if (end - p >= 2 && (flags[p[0]] & kLeadByte) && (flags[p[1]] & kTrailByte)) {
        std::memcpy(out, p, 2);
        out += kept ? 2 : 0;
        p += 2;
        started = true;
        continue;
      }
    }
    const unsigned char b = *p++;
    const std::uint8_t f = flags[b];
    const bool was_inside = in;
    // Inside, only a trail byte ends the character; outside, a lead byte begins one.
    in = in ? !(f & kTrailByte) : (f & kLeadByte) != 0;
    if (!(f & kSpecial)) {
      *out = static_cast<char>(b);
      out += kept;
      started = true;
      continue;
    }
    length_ = static_cast<std::size_t>(out - base);
    line_started_ = started;
    if (b == '\n') {
      if (!end_line(work)) {
        inside = in;
        return false;
      }
    } else {
      line_started_ = true;
      if (b == static_cast<unsigned char>(kFieldTerminator) && (b != delimiter || was_inside)) {
        if (kept_) base[length_++] = stored_vertical_tab_;  // data byte 0B
      } else if (was_inside) {
        if (kept_) base[length_++] = static_cast<char>(b);  // part of a character: data
      } else if (b == delimiter) {
        close_field(length_);
      }  // else a double quote in quote mode: dropped
    }
    started = line_started_;
    kept = kept_;
    out = base + length_;
  }
  length_ = static_cast<std::size_t>(out - base);
  line_started_ = started;
  inside = in;
  return true;
}

#if defined(__SSE2__)
bool LineSplitter::take_blocks(std::string_view chunk, const BlockSets& sets,
                               const sjis::CodePage& code_page, const FastFlags& fast,
                               unsigned char delimiter, sjis::ByteWriter& work) {
  move_line_to_front();
  // Every byte goes to text_[i + shift], i its place in the chunk, 16 at a time (the
  // last store of a chunk may reach 15 bytes past its end). A dropped double quote moves
  // the rest back by one.
  if (text_.size() < length_ + chunk.size() + 16) text_.resize(length_ + chunk.size() + 16);
  char* const base = text_.data();
  const auto* const src = reinterpret_cast<const unsigned char*>(chunk.data());
  const std::size_t n = chunk.size();
  std::size_t shift = length_;  // text_[i + shift] for chunk byte i (only ever decreases)
  std::size_t i = 0;
  bool in = inside;       // whether a character is open before chunk byte known
  std::size_t known = 0;
  // Whether a byte from 80 up lies between known and the block. Without one, no lead
  // byte came (none is below 80), so a character is open exactly when one was at known.
  bool high_seen = false;
  bool started = line_started_;
  auto inside_before = [&](std::size_t place) {
    return sjis::inside_after_text(
        code_page, in, std::string_view(chunk.data() + known, place - known));
  };

  const __m128i special0 = _mm_set1_epi8(static_cast<char>(sets.specials[0]));
  const __m128i special1 = _mm_set1_epi8(static_cast<char>(sets.specials[1]));
  const __m128i special2 = _mm_set1_epi8(static_cast<char>(sets.specials[2]));
  const __m128i special3 = _mm_set1_epi8(static_cast<char>(sets.specials[3]));
  for (; n - i >= 16; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(base + (i + shift)), v);
    auto special = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, special0), _mm_cmpeq_epi8(v, special1)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, special2), _mm_cmpeq_epi8(v, special3)))));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (special == 0) {
      started = true;
      high_seen = high_seen || high != 0;
      continue;
    }
    int from = 0;   // place of known in this block, or 0 when it lies before the block
    int last = -1;  // place of the last special byte taken
    while (special != 0) {
      const int k = std::countr_zero(special);
      special &= special - 1;
      if (k > last + 1) started = true;  // data bytes since the last special byte
      last = k;
      const unsigned char b = src[i + k];
      const std::size_t at = i + k + shift;
      if (b == '\n') {
        length_ = at;
        line_started_ = started;
        if (!end_line(work, at + 1)) {
          inside = inside_before(i + k);
          return false;
        }
        started = false;
        continue;
      }
      started = true;
      if (b == static_cast<unsigned char>(kFieldTerminator) && b != delimiter) {
        base[at] = stored_vertical_tab_;  // data byte 0B
        continue;
      }
      const bool plain = !in && !high_seen && ((high & ((1u << k) - 1)) >> from) == 0;
      const bool was_inside = plain ? false : inside_before(i + k);
      in = sjis::inside_after(code_page, was_inside, b);
      known = i + k + 1;
      from = k + 1;
      high_seen = false;
      if (was_inside) {
        // part of a character: data, already in place (a 0B delimiter stored as 0B is)
        if (b == static_cast<unsigned char>(kFieldTerminator)) base[at] = stored_vertical_tab_;
      } else if (b == delimiter) {
        length_ = at;
        close_field(at + 1);
      } else {
        // A double quote in quote mode: dropped, the rest of the block moves back.
        --shift;
        std::memmove(base + at, src + i + k + 1, static_cast<std::size_t>(15 - k));
      }
    }
    if (last < 15) started = true;
    high_seen = high_seen || (high >> from) != 0;
  }
  length_ = i + shift;
  line_started_ = started;
  inside = inside_before(i);
  return take_fast(chunk.substr(i), fast, delimiter, work);
}
#endif

bool LineSplitter::end_line(sjis::ByteWriter& work, std::size_t next_start) {
  ++lines_;
  if (limit_ && *limit_ < lines_) return false;
  int highest = highest_;
  if (line_started_) {
    // The field open at the line end, or the next output field the line did not reach,
    // counts as reached.
    if (closed_ < column_count_) {
      const int c = column_of_output_[closed_];
      if (!kept_) start_[c] = length_;
      end_[c] = length_;
      reached_[c] = 1;
      if (c > highest) highest = c;
    }
    write_record(highest, work);
    ++records_;
  }
  length_ = next_start;
  line_begin_ = next_start;
  std::fill(reached_.begin(), reached_.begin() + (highest + 1), 0);
  field_ = 0;
  closed_ = 0;
  highest_ = -1;
  line_started_ = false;
  open_field(next_start);
  return true;
}

void LineSplitter::write_record(int highest, sjis::ByteWriter& work) {
  // The record goes to the work file's buffer in one piece. Its fields are parts of the
  // line's text, which bounds their length; after each column comes at most one byte,
  // then at most two for the line end. The room not used is given back.
  const std::size_t most = length_ - line_begin_ + static_cast<std::size_t>(highest) + 3;
  const char* const text = text_.data();
#if defined(__SSE2__)
  // Fields are copied 16 bytes at a time: the line's text has 16 bytes to spare after
  // its end, and so has the claimed room.
  constexpr std::size_t kSpare = 16;
#else
  constexpr std::size_t kSpare = 0;
#endif
  char* const room = work.claim(most + kSpare);
  if (room == nullptr) {
    for (int c = 0; c <= highest; ++c) write_column(c, work);
    work.write(delimited_ ? "\r\n" : "\n");
    return;
  }
  char* out = room;
  for (int c = 0; c <= highest; ++c) {
    if (reached_[c]) {
      const std::size_t length = end_[c] - start_[c];
#if defined(__SSE2__)
      for (std::size_t i = 0; i < length; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start_[c] + i)));
      }
#else
      std::memcpy(out, text + start_[c], length);
#endif
      out += length;
    }
    if (!delimited_) {
      *out++ = kFieldTerminator;
    } else if (c < column_count_ - 1) {
      *out++ = delimiter_;
    }
  }
  if (delimited_) *out++ = '\r';
  *out++ = '\n';
  work.unclaim(static_cast<std::size_t>(room + most + kSpare - out));
}

void LineSplitter::write_column(int c, sjis::ByteWriter& work) const {
  if (reached_[c]) work.write(std::string_view(text_.data() + start_[c], end_[c] - start_[c]));
  if (!delimited_) {
    work.put(kFieldTerminator);
  } else if (c < column_count_ - 1) {
    work.put(delimiter_);
  }
}

void LineSplitter::move_line_to_front() {
  const std::size_t by = line_begin_;
  if (by == 0) return;
  std::memmove(text_.data(), text_.data() + by, length_ - by);
  // Places of columns not reached on this line are stale and never read; they wrap.
  for (std::size_t& s : start_) s -= by;
  for (std::size_t& e : end_) e -= by;
  length_ -= by;
  line_begin_ = 0;
}

}  // namespace

sjis::Outcome<std::int64_t> run_data_pass(sjis::ByteReader& data, const HeadingSpec& heading,
                                          const ColumnLayout& layout,
                                          const sjis::CodePage& code_page, sjis::ByteWriter& work,
                                          RecordForm form, DataPassLoop loop) {
  const ActionTable actions = make_actions(heading);
  const auto& next = code_page.next_state[1];  // control marking on, never reset
  const std::optional<FastFlags> fast =
      loop != DataPassLoop::Classifier ? make_fast_flags(heading, code_page) : std::nullopt;
#if defined(__SSE2__)
  const std::optional<BlockSets> blocks =
      fast && loop == DataPassLoop::Fastest
          ? make_block_sets(*fast, code_page, heading.delimiter, form)
          : std::nullopt;
#endif
  LineSplitter splitter(heading, layout, form);
  bool limit_reached = false;
  // A work file that cannot be written ends the pass at once; the flush below reports it.
  for (std::string_view chunk; !work.failed() && !(chunk = data.peek_chunk()).empty();) {
    data.skip(chunk.size());
    bool more;
#if defined(__SSE2__)
    if (blocks) {
      more = splitter.take_blocks(chunk, *blocks, code_page, *fast, heading.delimiter, work);
    } else
#endif
    if (fast) {
      more = splitter.take_fast(chunk, *fast, heading.delimiter, work);
    } else {
      more = splitter.take(chunk, actions, next, work);
    }
    if (!more) {
      limit_reached = true;
      break;
    }
  }
  if (!limit_reached) {
    if (data.error()) return sjis::Failure{"", sjis::ExitStatus::Failure};
    splitter.finish(work);
  }
  if (!work.flush()) return sjis::Failure{"", sjis::ExitStatus::Failure};
  return splitter.records();
}

}  // namespace kavrile7
