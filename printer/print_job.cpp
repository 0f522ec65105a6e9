// SPDX-License-Identifier: MIT
#include "printer/print_job.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "printer/clusters.h"
#include "printer/glyph_cache.h"
#include "printer/listing_reader.h"
#include "printer/page_layout.h"
#include "printer/pdf_file.h"
#include "printer/sheet_painter.h"
#include "printer/terminal.h"
#include "printer/typesetter.h"
#include "text/utf8.h"

namespace kavprint {
namespace {

constexpr char kProgram[] = "kavprint";

// The PDF's bytes go to a stream; a failed write is remembered and fails the run.
struct PdfOutput {
  std::FILE* file;
  bool failed = false;
};

cairo_status_t write_pdf(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<PdfOutput*>(closure);
  if (std::fwrite(data, 1, length, out->file) != length) {
    out->failed = true;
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
  void end_sheet() override {
    painter_.paint(cr_);
    cairo_show_page(cr_);
  }

 private:
  SheetPainter& painter_;
  cairo_t* cr_;
};

// The widest line in cells and the most lines of a page; false on a read error.
bool measure(ListingReader& reader, ListingExtent& extent) {
  long cells = 0;
  long rows = 0;
  bool row_open = false;
  for (;;) {
    const ListingEvent event = reader.next();
    switch (event) {
      case ListingEvent::Character:
        cells += reader.character().cells;
        extent.widest_cells = std::max(extent.widest_cells, cells);
        row_open = true;
        break;
      case ListingEvent::LineEnd:
        ++rows;
        cells = 0;
        row_open = false;
        break;
      case ListingEvent::PageBreak:
      case ListingEvent::End:
        extent.longest_page = std::max(extent.longest_page, rows + (row_open ? 1 : 0));
        rows = 0;
        cells = 0;
        row_open = false;
        if (event == ListingEvent::End) return true;
        break;
      case ListingEvent::ReadError:
        return false;
    }
  }
}

// Sets the listing's clusters on sheets; false on a read error.
bool typeset(ListingReader& reader, ClusterBuilder& builder, Typesetter& typesetter) {
  std::vector<Cluster> done;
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
        return false;
    }
  }
}

// Whether name is well-formed UTF-8 without control characters: fit for the PDF's title.
bool printable_utf8(const std::string& name) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i < name.size();) {
    const int length = text::utf8_sequence_length(p + i, name.size() - i);
    if (length == 0 || p[i] < 0x20 || p[i] == 0x7F) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// The PDF's title: the listing's file name, without its folders.
std::string title_of(const Options& options) {
  if (options.input.empty()) return "standard input";
  const std::string name = std::filesystem::path(options.input).filename().string();
  return printable_utf8(name) ? name : "listing";
}

void message(std::FILE* err, const std::string& text) {
  std::fprintf(err, "%s: %s\n", kProgram, text.c_str());
}

// Closes a file that the run opened, whatever way the run ends.
struct OwnedFile {
  std::FILE* file = nullptr;
  ~OwnedFile() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

int run(int argc, const char* const* argv, const Environment& environment, const Streams& streams) {
  Options options;
  std::string error;
  if (!parse_options(argc, argv, environment, options, error)) {
    message(streams.err, error);
    std::fprintf(streams.err, "Try 'kavprint -h' for more information.\n");
    return 2;
  }
  if (options.help || options.version) {
    const std::string text =
        options.help ? std::string(usage_text()) : std::string(kProgram) + " " KAV_VERSION "\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), streams.out) == text.size() &&
                         std::fflush(streams.out) == 0;
    return written ? 0 : 1;
  }
  const text::CodePage& code_page =
      text::code_page_by_number(options.code_page, options.narrow_ambiguous);

  OwnedFile input;
  std::FILE* in = streams.in;
  const std::string listing_name = options.input.empty() ? "standard input" : options.input;
  if (!options.input.empty()) {
    input.file = std::fopen(options.input.c_str(), "rb");
    if (input.file == nullptr) {
      message(streams.err, options.input + ": " + std::strerror(errno));
      return 1;
    }
    in = input.file;
  }
  if (!options.output.empty() && !options.input.empty()) {
    std::error_code ec;
    if (std::filesystem::equivalent(options.input, options.output, ec)) {
      message(streams.err, "the PDF would overwrite the listing " + options.input);
      return 2;
    }
  }
  if (options.output.empty() && is_terminal(streams.out)) {
    message(streams.err,
            "standard output is a terminal; name the PDF with -o FILE or redirect the output");
    return 2;
  }

  // The size and orientation that fit need the whole listing measured first; a stream that
  // can be read only once is kept in a temporary file for the second reading.
  ListingExtent extent;
  OwnedFile spool;
  const bool measured = options.font_size == 0 || options.orientation == Orientation::Auto;
  if (measured) {
    const long start = std::ftell(in);
    const bool seekable = start >= 0 && std::fseek(in, start, SEEK_SET) == 0;
    if (!seekable) {
      spool.file = std::tmpfile();
      if (spool.file == nullptr) {
        message(streams.err, std::string("cannot make a temporary file: ") + std::strerror(errno));
        return 1;
      }
    }
    ListingReader reader(in, code_page, spool.file);
    if (!measure(reader, extent)) {
      message(streams.err, listing_name + ": " + std::strerror(errno));
      return 1;
    }
    if (reader.copy_failed() || (spool.file != nullptr && std::fflush(spool.file) != 0)) {
      message(streams.err, "cannot keep a copy of the listing in a temporary file");
      return 1;
    }
    if (spool.file != nullptr) {
      std::rewind(spool.file);
      in = spool.file;
    } else if (std::fseek(in, start, SEEK_SET) != 0) {
      message(streams.err, listing_name + ": " + std::strerror(errno));
      return 1;
    }
  }
  const PageLayout layout = choose_layout(options.paper, options.orientation, options.font_size, extent);
  if (measured && !layout.fits) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "at %.1f pt the widest line (%ld cells) or the longest page (%ld lines) does "
                  "not fit; long lines go on in the next row, long pages on the next sheet",
                  layout.font_size, extent.widest_cells, extent.longest_page);
    message(streams.err, text);
  }

  PdfFile output;
  std::FILE* out = streams.out;
  if (!options.output.empty()) {
    if (!output.open(options.output)) {
      message(streams.err, options.output + ": " + std::strerror(errno));
      return 1;
    }
    out = output.stream();
  }

  PdfOutput pdf{out};
  bool read = false;
  std::string missing;
  {
    GlyphCache glyphs(layout.font_size);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(write_pdf, &pdf, layout.page_width, layout.page_height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title_of(options).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kavprint " KAV_VERSION);
    cairo_t* cr = cairo_create(surface);
    const SheetGeometry geometry{kMargin, kMargin, layout.font_size / 2, layout.font_size};
    SheetPainter painter(glyphs, geometry);
    PdfSheets sheets(painter, cr);
    Typesetter typesetter(sheets, layout.columns, layout.rows);
    ClusterBuilder builder(code_page.narrow_ambiguous);
    ListingReader reader(in, code_page);
    read = typeset(reader, builder, typesetter);
    missing = painter.missing().message();
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) pdf.failed = true;
    cairo_surface_destroy(surface);
  }
  const int read_errno = errno;
  if (!read) {
    // The new file goes with `output`; what stood at its place stays.
    message(streams.err, listing_name + ": " + std::strerror(read_errno));
    return 1;
  }
  const bool written = !pdf.failed && (options.output.empty() ? std::fflush(out) == 0
                                                              : output.commit());
  if (!written) {
    message(streams.err, "cannot write the PDF to " +
                             (options.output.empty() ? "standard output" : options.output) +
                             (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    return 1;
  }
  std::fputs(missing.c_str(), streams.err);
  return 0;
}

}  // namespace kavprint
