#ifndef KAV_FORMATTER_WORK_RECORD_H_
#define KAV_FORMATTER_WORK_RECORD_H_

namespace kavrile7 {

// The work file's records. In the terminated form a record is one line: for each written
// column, in output order, its text and then kFieldTerminator; then LF. A data byte 0B inside a text is stored as
// kEscapedVerticalTab, a byte that a text-mode reader never delivers (it ends the input),
// so data without 0B is stored exactly as it came.
inline constexpr char kFieldTerminator = '\x0B';
inline constexpr char kEscapedVerticalTab = '\x1A';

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

}  // namespace kavrile7

#endif  // KAV_FORMATTER_WORK_RECORD_H_
