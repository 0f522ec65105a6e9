// SPDX-License-Identifier: MIT
#include "printer/pdf_printing.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <vector>

#include "printer/clusters.h"
#include "printer/glyph_cache.h"
#include "printer/sheet_painter.h"
#include "printer/typesetter.h"

namespace kavprint {
namespace {

// The PDF's bytes go to a stream; a failed write is remembered and fails the run.
struct PdfOutput {
  std::FILE* file;
  bool failed = false;
  int error = 0;  // errno of the failed write
};

// Cairo's stream callback for the PDF surface. The closure is the PdfOutput given at creation. A
// short write keeps errno at once, before later calls can change it. Returning
// CAIRO_STATUS_WRITE_ERROR puts the surface into an error state, which is checked after it is
// finished.
cairo_status_t write_pdf(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<PdfOutput*>(closure);
  if (std::fwrite(data, 1, length, out->file) != length) {
    out->failed = true;
    out->error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Sheets drawn by the painter onto the pages of a PDF.
class PdfSheets : public SheetSink {
 public:
  PdfSheets(SheetPainter& painter, cairo_t* cr) : painter_(painter), cr_(cr) {}
  void place(int row, int column, const Cluster& cluster) override {
    painter_.place(row, column, cluster);
  }
  // Paints the sheet collected through place, then shows the page, so each end_sheet becomes one
  // PDF page. Painting after cairo_show_page would draw onto the next page instead.
  void end_sheet() override {
    painter_.paint(cr_);
    cairo_show_page(cr_);
  }

 private:
  SheetPainter& painter_;
  cairo_t* cr_;
};

// Sets the listing's clusters on sheets; false on a read error.
bool typeset(ListingReader& reader, ClusterBuilder& builder, Typesetter& typesetter) {
  // Holds the clusters the builder completes. One call may complete none or several.
  std::vector<Cluster> done;
  // Passes the completed clusters to the typesetter in order and empties the list, so no cluster
  // is set twice.
  const auto set_done = [&] {
    for (const Cluster& c : done) typesetter.cluster(c);
    done.clear();
  };
  for (;;) {
    switch (reader.next()) {
      case ListingEvent::Character:
        builder.add(reader.character(), done);
        set_done();
        break;
      case ListingEvent::LineEnd:
        // The builder's unfinished cluster is flushed before line_end, so it is set on the line
        // that ends.
        builder.finish(done);
        set_done();
        typesetter.line_end();
        break;
      case ListingEvent::PageBreak:
        builder.finish(done);
        set_done();
        typesetter.page_break();
        break;
      case ListingEvent::End:
        builder.finish(done);
        set_done();
        typesetter.end();
        return true;
      case ListingEvent::ReadError:
        // Returns at once, without calling typesetter.end().
        return false;
    }
  }
}

}  // namespace

PdfPrinting print_pdf(std::FILE* listing, const text::CodePage& code_page, const PageLayout& layout,
                      const std::string& title, std::FILE* out) {
  PdfPrinting result;
  PdfOutput pdf{out};
  GlyphCache glyphs(layout.font_size);
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(write_pdf, &pdf, layout.page_width, layout.page_height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kavprint " KAV_VERSION);
  cairo_t* cr = cairo_create(surface);
  // Each cell is half the font size wide and each row is the font size high. At 10 pt, for
  // example, a cell is 5 pt wide and a row 10 pt high.
  const SheetGeometry geometry{kMargin, kMargin, layout.font_size / 2, layout.font_size};
  SheetPainter painter(glyphs, geometry);
  PdfSheets sheets(painter, cr);
  Typesetter typesetter(sheets, layout.columns, layout.rows);
  ClusterBuilder builder(code_page.narrow_ambiguous, code_page.cluster_width);
  ListingReader reader(listing, code_page);
  result.read = typeset(reader, builder, typesetter);
  // errno is read straight after typesetting, so that read_error holds the reading's errno. It
  // means something only when read is false.
  result.read_error = errno;
  result.seen = reader.digest();
  result.missing = painter.missing().message();
  result.overflowed = typesetter.overflowed();
  cairo_destroy(cr);
  // Finishing flushes the rest of the PDF through write_pdf, so some write errors appear only
  // here. A failure inside cairo itself sets failed but leaves error at 0.
  cairo_surface_finish(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) pdf.failed = true;
  cairo_surface_destroy(surface);
  result.write_failed = pdf.failed;
  result.write_error = pdf.error;
  return result;
}

}  // namespace kavprint
