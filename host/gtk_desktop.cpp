#include "gtk_desktop.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/languages.hpp"
#include "glib_handles.hpp"
#include "language/file_dialog_texts.hpp"
#include "store/interface_language.hpp"
#include "store/store.hpp"

namespace corvantis::host {

namespace {

using Toplevel = Handle<GtkWidget*, gtk_widget_destroy>;

// The question GTK asks before replacing a file, with its buttons, for a
// file the dialog itself did not ask about.
bool confirm_replace(const std::string& language, const std::filesystem::path& file) {
  const ReplaceQuestionTexts texts = replace_question_texts(language, file.filename().string(),
                                                            file.parent_path().filename().string());
  const Toplevel dialog(gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", texts.question.c_str()));
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog.get()), "%s",
                                           texts.detail.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog.get()), texts.cancel.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog.get()), texts.replace.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_ACCEPT);
  return gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT;
}

// Where a chooser starts; each part is the toolkit's default when empty.
struct Start {
  std::optional<std::filesystem::path> folder;
  std::optional<std::string> name;
};

// Runs a file chooser for one file type and answers the chosen file name.
// No title and no owner window: the program's window stays usable
// meanwhile. Its filter and buttons are in language.
std::optional<std::string> run_chooser(const std::string& language, GtkFileChooserAction action,
                                       const FileType& type, const Start& start) {
  const FileChooserTexts texts =
      file_chooser_texts(language, type.label, action == GTK_FILE_CHOOSER_ACTION_SAVE);
  const GObjectPtr<GtkFileChooserNative> dialog(gtk_file_chooser_native_new(
      nullptr, nullptr, action, texts.accept.c_str(), texts.cancel.c_str()));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  // GTK 3 replaces an existing file without a word unless told to ask.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, action == GTK_FILE_CHOOSER_ACTION_SAVE);

  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, texts.filter.c_str());
  gtk_file_filter_add_pattern(filter, ("*." + type.extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  if (start.folder) gtk_file_chooser_set_current_folder(chooser, start.folder->c_str());
  if (start.name) gtk_file_chooser_set_current_name(chooser, start.name->c_str());

  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) {
    return std::nullopt;
  }
  const GCharPtr chosen(gtk_file_chooser_get_filename(chooser));
  if (!chosen) return std::nullopt;
  return std::string(chosen.get());
}

}  // namespace

std::string GtkDesktop::language() const {
  if (!m_store) return system_language();
  auto language = m_store->locked([](sql::Connection& db) { return interface_language(db); });
  // A store that cannot be read now fails the command itself soon enough.
  return language ? *language : system_language();
}

std::optional<std::string> GtkDesktop::choose_save_path(const FileType& type,
                                                        const std::string& default_name) {
  const std::string language = this->language();
  Start start{std::nullopt, default_name};
  for (;;) {
    const std::optional<std::string> chosen =
        run_chooser(language, GTK_FILE_CHOOSER_ACTION_SAVE, type, start);
    if (!chosen) return std::nullopt;
    std::filesystem::path path(*chosen);
    // A name with an extension is the file the dialog asked about.
    if (path.has_extension()) return path.string();

    // GTK has no default extension of its own; a name typed without one
    // gets the filter's, and the file that names is asked about here.
    path += "." + type.extension;
    std::error_code unknown;  // a file that cannot be looked at fails when written
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, unknown)) ||
        confirm_replace(language, path)) {
      return path.string();
    }
    // Not to be replaced: back to the dialog, with the name as it would be.
    start = Start{path.parent_path(), path.filename().string()};
  }
}

std::optional<std::string> GtkDesktop::choose_open_path(const FileType& type) {
  return run_chooser(language(), GTK_FILE_CHOOSER_ACTION_OPEN, type, Start{});
}

Result<void> GtkDesktop::open_url(const std::string& url) {
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) {
    return fail(error ? error.get()->message : "cannot open the address");
  }
  return {};
}

namespace {

void draw_document_page(GtkPrintOperation*, GtkPrintContext* context, gint page, gpointer data) {
  const auto* document = static_cast<const Document*>(data);
  // The operation's unit is the millimetre and its origin the paper's corner.
  document->draw_page(gtk_print_context_get_cairo_context(context), page,
                      gtk_print_context_get_dpi_x(context));
}

}  // namespace

Result<PrintOutcome> GtkDesktop::print(const Document& document) {
  const GObjectPtr<GtkPrintOperation> operation(gtk_print_operation_new());
  GtkPrintOperation* op = operation.get();
  gtk_print_operation_set_job_name(op, document.title().c_str());
  gtk_print_operation_set_n_pages(op, document.page_count());
  gtk_print_operation_set_unit(op, GTK_UNIT_MM);
  // Drawn from the paper's corner, not the printable area's, at 100 %.
  gtk_print_operation_set_use_full_page(op, TRUE);
  gtk_print_operation_set_embed_page_setup(op, FALSE);

  const std::string paper = document.paper_name();
  GtkPaperSize* size = paper.empty()
                           ? gtk_paper_size_new_custom("corvantis-page", document.title().c_str(),
                                                       document.page_width_mm(),
                                                       document.page_height_mm(), GTK_UNIT_MM)
                           : gtk_paper_size_new(paper.c_str());
  const GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
  gtk_page_setup_set_paper_size(setup.get(), size);
  gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  for (auto set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                   gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin}) {
    set(setup.get(), 0, GTK_UNIT_MM);
  }
  gtk_paper_size_free(size);
  gtk_print_operation_set_default_page_setup(op, setup.get());

  // Never scaled: the settings start at 100 % and the paper asked for.
  const GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set_scale(settings.get(), 100);
  gtk_print_settings_set_paper_size(settings.get(), gtk_page_setup_get_paper_size(setup.get()));
  gtk_print_operation_set_print_settings(op, settings.get());

  g_signal_connect(op, "draw-page", G_CALLBACK(draw_document_page),
                   const_cast<Document*>(&document));
  GErrorPtr error;
  const GtkPrintOperationResult result =
      gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, nullptr, error.out());
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
    return fail(error ? error.get()->message : "cannot print");
  }
  if (result == GTK_PRINT_OPERATION_RESULT_CANCEL) return PrintOutcome::cancelled;
  return PrintOutcome::printed;
}

}  // namespace corvantis::host
