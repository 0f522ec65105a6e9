// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_PDF_PRINTING_H_
#define KAV_PRINTER_PDF_PRINTING_H_

#include <cstdio>
#include <string>

#include "printer/listing_reader.h"
#include "printer/page_layout.h"
#include "text/code_page.h"

namespace kavprint {

// What one printing of a listing came to.
struct PdfPrinting {
  bool read = false;          // the listing was read to its end
  int read_error = 0;         // errno of the failed read
  bool write_failed = false;  // the PDF could not be written whole
  int write_error = 0;        // errno of the failed write; 0 where the PDF library failed
  std::string missing;        // the message naming the characters no font has; may be empty
  bool overflowed = false;    // lines or pages went past the rows or sheets of the layout
  ReadingDigest seen;         // the bytes this reading saw
};

// Reads the listing from its current position to its end in code_page, sets it on the
// pages of layout, and writes them as a PDF titled title to out. Stops at the first read
// error; a failed write is remembered and the rest of the PDF is not written. The caller
// owns both streams and decides what the result means for the run.
PdfPrinting print_pdf(std::FILE* listing, const text::CodePage& code_page, const PageLayout& layout,
                      const std::string& title, std::FILE* out);

}  // namespace kavprint

#endif  // KAV_PRINTER_PDF_PRINTING_H_
