// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_TEXT_LAYER_H_
#define KAV_PRINTER_TEXT_LAYER_H_

#include <cairo.h>

#include <string>
#include <vector>

#include "printer/glyph_cache.h"
#include "printer/sheet_geometry.h"

namespace kavprint {

// The size of the text layer's font as a fraction of the row's height: a little less than
// the row, so that readers that count the lines between two rows by their distance over
// the font size count every empty row.
inline constexpr double kTextLayerSize = 0.98;

// The text of a sheet as the listing writes it, row by row, for what a reader of the PDF
// searches and copies: every character in its logical order (a run written right to
// left too), spaces and full-width spaces, box-drawing characters and characters that
// no font has all kept. A row that ends with a hyphen-minus gets a space after it, which
// keeps readers from joining it to the next row as a hyphenated word.
//
// Each row's text goes into the page as one piece of replacement text (ActualText) over
// two glyphs with no ink at the row's first and last cells: readers take the text whole
// and in order, where text drawn glyph by glyph would be broken up by their guesses
// (spaces dropped and guessed again from gaps, cells read as columns). The glyphs that
// are seen carry no text of their own (SheetPainter).
class TextLayer {
 public:
  // Adds text, the text of cells cells at column of row; texts are added in the order of
  // the sheet's rows and, within a row, of its cells.
  void add(int row, int column, int cells, const std::string& text);

  // Puts the text of every row added into the page of cr, with blank's font and glyph, and
  // forgets it.
  void paint(cairo_t* cr, const GlyphRun& blank, const SheetGeometry& geometry);

 private:
  struct Row {
    int row;
    int first_column;
    int end_column;
    std::string text;
  };
  std::vector<Row> rows_;
  std::size_t used_ = 0;  // rows_ in use; their strings keep their memory between sheets
};

}  // namespace kavprint

#endif  // KAV_PRINTER_TEXT_LAYER_H_
