#pragma once

#include <optional>
#include <string>

#include "base/document.hpp"
#include "base/result.hpp"

namespace corvantis {

// The one file type a file dialog offers: the label the user sees and the
// extension (without the dot) that its filter matches.
struct FileType {
  std::string label;
  std::string extension;
};

// How a print dialog ended.
enum class PrintOutcome { printed, cancelled };

// What the core asks of the desktop. The window host implements it with
// GTK/GIO; tests and the command tool use scripted versions.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Shows the save dialog with one filter for type, the given default file
  // name and type's extension as the default extension. Blocks until the
  // dialog closes; no value when the user cancelled or it failed to show.
  virtual std::optional<std::string> choose_save_path(const FileType& type,
                                                      const std::string& default_name) = 0;

  // Shows the open dialog with one filter for type. Blocks until the dialog
  // closes; no value when the user cancelled or it failed to show.
  virtual std::optional<std::string> choose_open_path(const FileType& type) = 0;

  // Hands an already accepted address to the default handler without
  // waiting for it; the error is the facility's own text.
  virtual Result<void> open_url(const std::string& url) = 0;

  // Shows the print dialog for the document, printing it at 100 % with the
  // paper's corner as origin (never scaled to fit). Blocks until the job is
  // handed on or the dialog is cancelled; the error is the facility's text.
  virtual Result<PrintOutcome> print(const Document& document) = 0;
};

}  // namespace corvantis
