#include "gtk_desktop.hpp"

#include <gtk/gtk.h>

#include <filesystem>

namespace corvantis::host {

std::optional<std::string> GtkDesktop::choose_save_path(const std::string& default_name) {
  // No title and no owner window: the toolkit's defaults apply, the overwrite
  // confirmation included, and the program's window stays usable meanwhile.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);

  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "CSV");
  gtk_file_filter_add_pattern(filter, "*.csv");
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  gtk_file_chooser_set_current_name(chooser, default_name.c_str());

  std::optional<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      chosen = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);

  // GTK has no default extension of its own; a name typed without one gets
  // the filter's.
  if (chosen && !std::filesystem::path(*chosen).has_extension()) *chosen += ".csv";
  return chosen;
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
