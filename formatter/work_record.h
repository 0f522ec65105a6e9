// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_WORK_RECORD_H_
#define KAV_FORMATTER_WORK_RECORD_H_

#include <cstddef>

namespace kavrile7 {

// The work file's records. In the terminated form a record is one line: for each written
// column, in output order, its text and then kFieldTerminator; then LF. A data byte 0B inside a text is stored as
// kEscapedVerticalTab, a byte that a text-mode reader never delivers (it ends the input),
// so data without 0B is stored exactly as it came.
inline constexpr char kFieldTerminator = '\x0B';
inline constexpr char kEscapedVerticalTab = '\x1A';

// Under a CSV reading a text may hold line ends as well, and 0B and LF are each stored as
// two bytes: kEscapedVerticalTab, then the letter that names the byte in caret notation
// (^K, ^J). Neither byte is a field terminator or a line end, so a record is found in the
// work file as it is without a CSV reading, and its texts hold every byte as it came.
inline constexpr char kCsvVerticalTab = 'K';
inline constexpr char kCsvLineEnd = 'J';

// How the pass writes a line's columns.
enum class RecordForm {
  // The terminated form above, which the ruled pages read back.
  Terminated,
  // The line that plain output prints, ready to be copied out as it stands: the column
  // texts with the delimiter after each column whose number (from 1) is below the column
  // count, so a full line has one between every two columns and a shorter line one after
  // each of its columns; data bytes as they came, 0B too; CR LF at the end.
  Delimited,
};

// How much of a line or a record the passes hold in memory; what is longer streams through
// the work file, so that memory stays the same whatever the length of a line. Tests make
// them small to run the long paths on small data.
struct PassLimits {
  // The data pass holds at most this many bytes of a line's text (and takes its input in
  // pieces of this size); a longer line is written as a long record.
  std::size_t long_line = 64 * 1024;
  // The output passes hold a record of at most this many bytes; a longer one is read from
  // the work file where it lies, a column at a time.
  std::size_t record = 256 * 1024;
  // Bytes that each column of such a record reads at once (at least 8; 16 under a CSV
  // reading, whose escapes take two bytes).
  std::size_t window = 4 * 1024;
};

// A line too long to hold in memory (more than PassLimits::long_line bytes of text) is
// written as it is read, so its record has another form: a mark, then the texts of the
// line's output fields in the order the line gives them (not in column order), each
// followed by kFieldTerminator, data bytes 0B stored as kEscapedVerticalTab in either
// form, then LF. The k-th text is the column of the k-th output item; columns that follow
// none are empty, as in a short record. The mark is one that no other record of the pass
// begins with: in the terminated form an LF (an empty record, which the pass never writes
// otherwise), in the delimited form kEscapedVerticalTab (a byte its records never hold).
// The pass tells the output passes whether it wrote one, so that a work file without them
// reads as it always has.
inline constexpr char long_record_mark(RecordForm form) {
  return form == RecordForm::Terminated ? '\n' : kEscapedVerticalTab;
}

}  // namespace kavrile7

#endif  // KAV_FORMATTER_WORK_RECORD_H_
