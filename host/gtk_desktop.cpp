#include "gtk_desktop.hpp"

#include <gtk/gtk.h>

#include <filesystem>

#include "glib_handles.hpp"

namespace corvantis::host {

namespace {

using Toplevel = Handle<GtkWidget*, gtk_widget_destroy>;

// The question GTK asks before replacing a file, in its words and with its
// buttons, for a file the dialog itself did not ask about.
bool confirm_replace(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::string folder = file.parent_path().filename().string();
  const Toplevel dialog(gtk_message_dialog_new(
      nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
      "A file named \u201C%s\u201D already exists.  Do you want to replace it?", name.c_str()));
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog.get()),
      "The file already exists in \u201C%s\u201D.  Replacing it will overwrite its contents.",
      folder.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog.get()), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog.get()), "_Replace", GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_ACCEPT);
  return gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT;
}

}  // namespace

std::optional<std::string> GtkDesktop::choose_save_path(const std::string& default_name) {
  std::string name = default_name;
  std::optional<std::filesystem::path> folder;
  for (;;) {
    // No title and no owner window: the program's window stays usable
    // meanwhile.
    const GObjectPtr<GtkFileChooserNative> dialog(gtk_file_chooser_native_new(
        nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
    // GTK 3 replaces an existing file without a word unless told to ask.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "CSV");
    gtk_file_filter_add_pattern(filter, "*.csv");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    if (folder) gtk_file_chooser_set_current_folder(chooser, folder->c_str());
    gtk_file_chooser_set_current_name(chooser, name.c_str());

    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) {
      return std::nullopt;
    }
    const GCharPtr chosen(gtk_file_chooser_get_filename(chooser));
    if (!chosen) return std::nullopt;
    std::filesystem::path path(chosen.get());
    // A name with an extension is the file the dialog asked about.
    if (path.has_extension()) return path.string();

    // GTK has no default extension of its own; a name typed without one
    // gets the filter's, and the file that names is asked about here.
    path += ".csv";
    if (!std::filesystem::exists(path) || confirm_replace(path)) return path.string();
    // Not to be replaced: back to the dialog, with the name as it would be.
    folder = path.parent_path();
    name = path.filename().string();
  }
}

Result<void> GtkDesktop::open_url(const std::string& url) {
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) {
    return fail(error ? error.get()->message : "cannot open the address");
  }
  return {};
}

}  // namespace corvantis::host
