#pragma once

#include <optional>
#include <string>

#include "result.hpp"

namespace corvantis {

// What the core asks of the desktop. The window host implements it with
// GTK/GIO; tests and the command tool use scripted versions.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Shows the save dialog with one "CSV" filter on the extension csv, the
  // given default file name and csv as the default extension. Blocks until
  // the dialog closes; no value when the user cancelled or it failed to show.
  virtual std::optional<std::string> choose_save_path(const std::string& default_name) = 0;

  // Hands an already accepted address to the default handler without
  // waiting for it; the error is the facility's own text.
  virtual Result<void> open_url(const std::string& url) = 0;
};

}  // namespace corvantis
