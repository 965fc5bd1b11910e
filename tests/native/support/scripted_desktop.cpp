/*
 * Plays the desktop for tests: each call records what it was asked and then answers from members
 * the test has set. Where a dialog would be open, the while_dialog_open hook runs after the
 * recording and before the answer is read, so it can still change that answer.
 */
#include "support/scripted_desktop.hpp"

#include <cstdio>
#include <fstream>

#include "print/pdf.hpp"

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

Result<PrintOutcome> ScriptedDesktop::print(const Document& document) {
  char size[64];
  // %g drops trailing zeros, so a page of 210 by 297 mm adds " 210×297" to the title.
  std::snprintf(size, sizeof size, " %g\u00D7%g", document.page_width_mm(),
                document.page_height_mm());
  printed.push_back(document.title() + size);
  if (while_dialog_open) while_dialog_open();
  if (print_failure) return fail(*print_failure);
  // A set print_failure wins over this; without a target path the print counts as cancelled and
  // nothing is rendered.
  if (!print_to) return PrintOutcome::cancelled;
  auto bytes = render_pdf(document);
  if (!bytes) return fail(bytes.error());
  std::ofstream(*print_to, std::ios::binary) << *bytes;
  return PrintOutcome::printed;
}

}  // namespace corvantis::testing
