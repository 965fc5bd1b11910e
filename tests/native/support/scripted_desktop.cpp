#include "support/scripted_desktop.hpp"

namespace corvantis::testing {

namespace {

std::string shown(const FileType& type) {
  return type.label + " (*." + type.extension + ")";
}

}  // namespace

std::optional<std::string> ScriptedDesktop::choose_save_path(const FileType& type,
                                                             const std::string& default_name) {
  offered_types.push_back(shown(type));
  offered_names.push_back(default_name);
  if (while_dialog_open) while_dialog_open();
  return save_path;
}

std::optional<std::string> ScriptedDesktop::choose_open_path(const FileType& type) {
  offered_types.push_back(shown(type));
  if (while_dialog_open) while_dialog_open();
  return open_path;
}

Result<void> ScriptedDesktop::open_url(const std::string& url) {
  opened_urls.push_back(url);
  if (open_failure) return fail(*open_failure);
  return {};
}

}  // namespace corvantis::testing
