#include "script_dialogs.hpp"

#include <gtk/gtk.h>

#include "base/handle.hpp"
#include "identity.hpp"

namespace corvantis::host {

namespace {

// One page question on screen. The page waits until WebKit is told the
// question is done, so that is said when the window goes, however it goes
// (answered, or destroyed with the main window).
struct Question {
  Handle<WebKitScriptDialog*, webkit_script_dialog_unref> dialog;
  explicit Question(WebKitScriptDialog* asked) : dialog(webkit_script_dialog_ref(asked)) {}
  Question(const Question&) = delete;
  Question& operator=(const Question&) = delete;
  ~Question() { webkit_script_dialog_close(dialog.get()); }
};

void on_response(GtkDialog* window, int response, gpointer data) {
  WebKitScriptDialog* dialog = static_cast<Question*>(data)->dialog.get();
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    // Escape and closing the window count as Cancel.
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  }
  gtk_widget_destroy(GTK_WIDGET(window));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  if (!confirm && type != WEBKIT_SCRIPT_DIALOG_ALERT) return FALSE;

  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* owner = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* window = gtk_message_dialog_new(
      owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  // The page asks only before something that loses or duplicates data
  // (discarding, deleting, restoring, overselling, a second SKU, booking a
  // count): Enter, or a key pressed without reading, answers Cancel.
  const int safe = confirm ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK;
  gtk_dialog_set_default_response(GTK_DIALOG(window), safe);
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(window), safe)) {
    gtk_widget_grab_focus(button);
  }

  // Answered later, from the window's response; the handler owns the
  // question and lets it go when the window does.
  auto* question = new Question(dialog);
  g_signal_connect_data(
      window, "response", G_CALLBACK(on_response), question,
      [](gpointer data, GClosure*) { delete static_cast<Question*>(data); }, G_CONNECT_DEFAULT);
  gtk_widget_show(window);
  return TRUE;
}

}  // namespace

void ask_page_questions_ourselves(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace corvantis::host
