#pragma once

#include "base/desktop.hpp"

namespace corvantis::host {

// The desktop facilities with GTK and GIO: the toolkit's own file and print
// dialogs and the session's default handler for addresses.
class GtkDesktop final : public Desktop {
 public:
  std::optional<std::string> choose_save_path(const FileType& type,
                                              const std::string& default_name) override;
  std::optional<std::string> choose_open_path(const FileType& type) override;
  Result<void> open_url(const std::string& url) override;
  Result<PrintOutcome> print(const Document& document) override;
};

}  // namespace corvantis::host
