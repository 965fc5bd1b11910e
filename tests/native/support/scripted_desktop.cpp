#include "support/scripted_desktop.hpp"

namespace corvantis::testing {

std::optional<std::string> ScriptedDesktop::choose_save_path(const std::string& default_name) {
  offered_names.push_back(default_name);
  if (while_dialog_open) while_dialog_open();
  return save_path;
}

Result<void> ScriptedDesktop::open_url(const std::string& url) {
  opened_urls.push_back(url);
  if (open_failure) return fail(*open_failure);
  return {};
}

}  // namespace corvantis::testing
