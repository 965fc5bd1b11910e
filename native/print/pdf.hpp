#pragma once

#include <string>
#include <string_view>

#include "base/desktop.hpp"
#include "base/document.hpp"
#include "base/result.hpp"
#include "store/store.hpp"

namespace corvantis {

// The resolution a document is drawn at when written as PDF: whole dots of
// a 300 dpi printer, the common office and label printer resolution.
inline constexpr double kPdfDpi = 300;

// The document as the bytes of a PDF file, one PDF page per page, each of the
// document's size.
Result<std::string> render_pdf(const Document& document);

// The save dialog with default_name, then the document as PDF written beside
// the chosen file and renamed over it: the path written as JSON, or null when
// the dialog was cancelled.
Result<std::string> save_pdf(Store& store, Desktop& desktop, const Document& document,
                             const std::string& default_name);

// The print dialog: "printed" or "cancelled" as JSON.
Result<std::string> print_document(Desktop& desktop, const Document& document);

}  // namespace corvantis
