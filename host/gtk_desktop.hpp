#pragma once

#include <string>

#include "base/desktop.hpp"

namespace corvantis {
class Store;
}

namespace corvantis::host {

// The desktop facilities with GTK and GIO: the toolkit's own file and print
// dialogs and the session's default handler for addresses. The words we
// set in those dialogs are in the store's interface language.
class GtkDesktop final : public Desktop {
 public:
  // The store whose interface language the dialogs speak; until it is
  // open, the system's.
  void set_store(Store& store) { m_store = &store; }

  std::optional<std::string> choose_save_path(const FileType& type,
                                              const std::string& default_name) override;
  std::optional<std::string> choose_open_path(const FileType& type) override;
  Result<void> open_url(const std::string& url) override;
  Result<PrintOutcome> print(const Document& document) override;

 private:
  std::string language() const;

  Store* m_store = nullptr;
};

}  // namespace corvantis::host
