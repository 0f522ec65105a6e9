// SPDX-License-Identifier: MIT
#include "printer/print_job.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "printer/descriptors.h"
#include "printer/listing_reader.h"
#include "printer/page_layout.h"
#include "printer/pdf_file.h"
#include "printer/pdf_printing.h"
#include "printer/spool_file.h"
#include "text/utf8.h"

namespace kavprint {
namespace {

constexpr char kProgram[] = "kavprint";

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

// What ends a run early: the message for standard error (after the program's name) and
// the exit status. A status of 0 is no failure.
struct Failure {
  int status = 0;
  std::string message;
  explicit operator bool() const { return status != 0; }
};

Failure failure(int status, std::string text) { return Failure{status, std::move(text)}; }

Failure system_failure(int status, const std::string& what, int error) {
  return failure(status, what + ": " + std::strerror(error));
}

// Closes a file that the run opened, whatever way the run ends.
struct OwnedFile {
  std::FILE* file = nullptr;
  OwnedFile() = default;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() {
    if (file != nullptr) std::fclose(file);
  }
};

// The listing being read: its stream, the name for messages, and the files the run opened
// for it (the named file, and the copy of a stream that can be read only once).
struct Listing {
  std::FILE* in = nullptr;
  std::FILE* source = nullptr;  // what the listing is read from, even once it is spooled
  std::string name;
  OwnedFile named;
  OwnedFile spool;
};

// Opens the listing that options name (standard input without a name) and refuses an
// output that would overwrite it or land on a terminal.
Failure open_listing(const Options& options, const Streams& streams, Listing& listing) {
  listing.in = streams.in;
  listing.name = options.input.empty() ? "standard input" : options.input;
  if (!options.input.empty()) {
    listing.named.file = std::fopen(options.input.c_str(), "rb");
    if (listing.named.file == nullptr) return system_failure(1, options.input, errno);
    listing.in = listing.named.file;
  }
  listing.source = listing.in;
  if (options.output.empty() && same_file_or_pipe(listing.source, streams.out)) {
    return failure(2, "the PDF would go into the listing " + listing.name);
  }
  // Named or on standard input, the listing is never the file that -o would replace, nor
  // the file that a link there names.
  if (!options.output.empty() && names_regular_file_of(options.output, listing.source)) {
    return failure(2, "the PDF would overwrite the listing " + listing.name);
  }
  if (options.output.empty() && is_terminal(streams.out)) {
    return failure(
        2, "standard output is a terminal; name the PDF with -o FILE or redirect the output");
  }
  return {};
}

// Measures the whole listing for the size and orientation that fit, and leaves it ready to
// be read again from its start: a stream that can be read only once is kept in a
// temporary file (in the folder that TMPDIR names) for the second reading. seen gets what
// this reading saw, for the second reading to be checked against.
Failure measure_listing(const Options& options, Listing& listing, const text::CodePage& code_page,
                        ListingExtent& extent, ReadingDigest& seen) {
  const long start = std::ftell(listing.in);
  const bool seekable = start >= 0 && std::fseek(listing.in, start, SEEK_SET) == 0;
  const std::string spool_directory = temporary_directory(options.temporary_directory);
  if (!seekable) {
    listing.spool.file = open_spool_file(spool_directory);
    if (listing.spool.file == nullptr) {
      return system_failure(1, "cannot make a temporary file in " + spool_directory, errno);
    }
  }
  ListingReader reader(listing.in, code_page, listing.spool.file);
  if (!measure_extent(reader, extent)) return system_failure(1, listing.name, errno);
  seen = reader.digest();
  if (reader.copy_failed() ||
      (listing.spool.file != nullptr && std::fflush(listing.spool.file) != 0)) {
    return system_failure(
        1, "cannot keep a copy of the listing in a temporary file in " + spool_directory,
        reader.copy_failed() ? reader.copy_error() : errno);
  }
  if (listing.spool.file != nullptr) {
    std::rewind(listing.spool.file);
    listing.in = listing.spool.file;
  } else if (std::fseek(listing.in, start, SEEK_SET) != 0) {
    return system_failure(1, listing.name, errno);
  }
  return {};
}

// The warning for a measured listing that does not fit the page even at the smallest size.
std::string fit_warning(const PageLayout& layout, const ListingExtent& extent) {
  char text[200];
  std::snprintf(text, sizeof text,
                "at %.1f pt the widest line (%ld cells) or the longest page (%ld lines) does "
                "not fit; long lines go on in the next row, long pages on the next sheet",
                layout.font_size, extent.widest_cells, extent.longest_page);
  return text;
}

// The same for a listing set at the size and orientation given, found out as it was set.
std::string overflow_warning(const PageLayout& layout) {
  char text[200];
  std::snprintf(text, sizeof text,
                "at %.1f pt some lines or pages did not fit; long lines went on in the next "
                "row, long pages on the next sheet",
                layout.font_size);
  return text;
}

// The message for a PDF that could not be written to destination.
Failure write_failure(const std::string& destination, int error) {
  return failure(1, "cannot write the PDF to " + destination +
                        (error != 0 ? std::string(": ") + std::strerror(error) : ""));
}

void message(std::FILE* err, const std::string& text) {
  std::fprintf(err, "%s: %s\n", kProgram, text.c_str());
}

// Prints the listing to a PDF; the phases of a run after its command line.
// On success, missing gets the message that names the characters no font has.
Failure print(const Options& options, const Streams& streams, std::string& missing) {
  const text::CodePage& code_page =
      text::code_page_by_number(options.code_page, options.narrow_ambiguous, options.cluster_width);
  Listing listing;
  if (Failure f = open_listing(options, streams, listing)) return f;

  ListingExtent extent;
  ReadingDigest measured_bytes;
  const bool measured = options.font_size == 0 || options.orientation == Orientation::Auto;
  if (measured) {
    if (Failure f = measure_listing(options, listing, code_page, extent, measured_bytes)) return f;
  }
  const PageLayout layout =
      choose_layout(options.paper, options.orientation, options.font_size, extent);
  if (measured && !layout.fits) message(streams.err, fit_warning(layout, extent));

  PdfFile output;
  std::FILE* out = streams.out;
  if (!options.output.empty()) {
    if (!output.open(options.output)) {
      if (errno == ENOTSUP) {
        return failure(1,
                       options.output + " is a block device or a socket; name a file for the PDF");
      }
      const int error = errno;
      if (output.failed_at() != options.output) {
        return system_failure(
            1, "cannot make a new file for " + options.output + " in " + output.failed_at(), error);
      }
      return system_failure(1, options.output, error);
    }
    out = output.stream();
    if (is_terminal(out)) {
      return failure(2, options.output + " is a terminal; name a file for the PDF");
    }
    // A descriptor or pipe written in place (/dev/stdin, /dev/fd/N) may be the listing.
    if (same_file_or_pipe(listing.source, out)) {
      return failure(2, "the PDF would go into the listing " + listing.name);
    }
  }
  // On a failure the new file goes with `output`; what stood at its place stays.
  const std::string destination = options.output.empty() ? "standard output" : options.output;
  const PdfPrinting printed = print_pdf(listing.in, code_page, layout, title_of(options), out);
  if (!printed.read) return system_failure(1, listing.name, printed.read_error);
  if (printed.write_failed) return write_failure(destination, printed.write_error);
  // A file changed by another process between the two readings gave a PDF of neither
  // (a listing cut short printed as fewer pages): it is not put in place.
  if (measured && (printed.seen.bytes() != measured_bytes.bytes() ||
                   printed.seen.value() != measured_bytes.value())) {
    return failure(1, listing.name +
                          " changed while it was printed; print it again once it is "
                          "written whole");
  }
  if (!measured && printed.overflowed) message(streams.err, overflow_warning(layout));
  const bool written = options.output.empty() ? std::fflush(out) == 0 : output.commit();
  if (!written) return write_failure(destination, errno);
  missing = printed.missing;
  return {};
}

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
    if (written) return 0;
    message(streams.err, system_failure(1, "standard output", errno).message);
    return 1;
  }
  std::string missing;
  if (const Failure f = print(options, streams, missing)) {
    message(streams.err, f.message);
    return f.status;
  }
  std::fputs(missing.c_str(), streams.err);
  return 0;
}

}  // namespace kavprint
