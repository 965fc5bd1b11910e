#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop.hpp"

namespace corvantis::testing {

// A desktop whose save dialog and URL opener follow a script and remember
// what they were asked.
class ScriptedDesktop final : public Desktop {
 public:
  // What the save dialog yields; no value stands for the user cancelling.
  std::optional<std::string> save_path;
  // Runs while the "dialog" is open, before it yields.
  std::function<void()> while_dialog_open;
  // When set, the opener fails with this text.
  std::optional<std::string> open_failure;

  std::vector<std::string> offered_names;
  std::vector<std::string> opened_urls;

  std::optional<std::string> choose_save_path(const std::string& default_name) override;
  Result<void> open_url(const std::string& url) override;
};

}  // namespace corvantis::testing
