#include "print/pdf.hpp"

#include <cairo-pdf.h>

#include "base/file_replace.hpp"
#include "base/json_writer.hpp"
#include "language/tr_noop.hpp"

namespace corvantis {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// TRANSLATORS: the name of the file dialog's filter for PDF files
const FileType kPdfFileType{tr_noop("PDF documents"), "pdf"};

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::string*>(closure);
  try {
    out->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Result<std::string> render_pdf(const Document& document) {
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      append_bytes, &bytes, document.page_width_mm() * kPointsPerMm,
      document.page_height_mm() * kPointsPerMm);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, document.title().c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Corvantis Inventory");
  cairo_t* cr = cairo_create(surface);
  for (int page = 0; page < document.page_count(); ++page) {
    cairo_save(cr);
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);
    document.draw_page(cr, page, kPdfDpi);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (drawn != CAIRO_STATUS_SUCCESS) return fail(cairo_status_to_string(drawn));
  if (finished != CAIRO_STATUS_SUCCESS) return fail(cairo_status_to_string(finished));
  return bytes;
}

Result<std::string> save_pdf(Store& store, Desktop& desktop, const Document& document,
                             const std::string& default_name) {
  const std::optional<std::string> path = desktop.choose_save_path(kPdfFileType, default_name);
  if (!path) return std::string(kJsonNull);
  auto bytes = render_pdf(document);
  if (!bytes) return fail(bytes.error());
  const auto own_files = store.own_files();
  if (auto written = replace_file(*path, *bytes, own_files, "the PDF"); !written) {
    return fail(written.error());
  }
  return json_string(*path);
}

Result<std::string> print_document(Desktop& desktop, const Document& document) {
  auto outcome = desktop.print(document);
  if (!outcome) return fail(outcome.error());
  return json_string(*outcome == PrintOutcome::printed ? "printed" : "cancelled");
}

}  // namespace corvantis
