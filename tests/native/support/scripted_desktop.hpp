#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/desktop.hpp"

namespace corvantis::testing {

// A desktop whose file dialogs, print dialog and URL opener follow a script and remember
// what they were asked.
class ScriptedDesktop final : public Desktop {
 public:
  // What the save dialog yields; no value stands for the user cancelling.
  std::optional<std::string> save_path;
  // What the open dialog yields; no value stands for the user cancelling.
  std::optional<std::string> open_path;
  // Runs while a file dialog is open, before it yields.
  std::function<void()> while_dialog_open;
  // When set, the opener fails with this text.
  std::optional<std::string> open_failure;

  // What the print dialog does: writes the document as PDF here, or cancels
  // when there is no path; fails with print_failure when that is set.
  std::optional<std::string> print_to;
  std::optional<std::string> print_failure;

  std::vector<std::string> offered_names;
  // Each dialog's file type as "LABEL (*.EXTENSION)", in the order shown.
  std::vector<std::string> offered_types;
  std::vector<std::string> opened_urls;
  // Each printed document's title and page size as "TITLE W×H", in mm.
  std::vector<std::string> printed;

  std::optional<std::string> choose_save_path(const FileType& type,
                                              const std::string& default_name) override;
  std::optional<std::string> choose_open_path(const FileType& type) override;
  Result<void> open_url(const std::string& url) override;
  Result<PrintOutcome> print(const Document& document) override;
};

}  // namespace corvantis::testing
