#include "gtk_desktop.hpp"

#include <gtk/gtk.h>

#include <filesystem>

namespace corvantis::host {

namespace {

// Runs a file chooser for one file type and answers the chosen file name.
// No title and no owner window: the toolkit's defaults apply, and the
// program's window stays usable meanwhile.
std::optional<std::string> run_chooser(GtkFileChooserAction action, const FileType& type,
                                       const std::string* default_name) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);

  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, type.label.c_str());
  gtk_file_filter_add_pattern(filter, ("*." + type.extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  if (default_name) gtk_file_chooser_set_current_name(chooser, default_name->c_str());

  std::optional<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      chosen = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);
  return chosen;
}

}  // namespace

std::optional<std::string> GtkDesktop::choose_save_path(const FileType& type,
                                                        const std::string& default_name) {
  // The overwrite confirmation is the toolkit's default.
  std::optional<std::string> chosen =
      run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, type, &default_name);
  // GTK has no default extension of its own; a name typed without one gets
  // the filter's.
  if (chosen && !std::filesystem::path(*chosen).has_extension()) *chosen += "." + type.extension;
  return chosen;
}

std::optional<std::string> GtkDesktop::choose_open_path(const FileType& type) {
  return run_chooser(GTK_FILE_CHOOSER_ACTION_OPEN, type, nullptr);
}

Result<void> GtkDesktop::open_url(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "cannot open the address";
    g_clear_error(&error);
    return fail(std::move(text));
  }
  return {};
}

}  // namespace corvantis::host
