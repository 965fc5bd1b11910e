// The floor for the start-up benchmark: the least a program on this stack
// does to show a page and answer it once. A bare GTK 3 window with a
// WebKitGTK view loads an empty page from a custom scheme; a script in it
// posts one message, the program answers it, prints the time of the answer
// (CLOCK_MONOTONIC) and ends.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr char kPage[] = "<!doctype html><title>floor</title>";
constexpr char kPing[] = "window.webkit.messageHandlers.floor.postMessage('ping');";

void serve_empty_page(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof kPage - 1);
  webkit_uri_scheme_response_set_content_type(response, "text/html");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

gboolean on_ping(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                 gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "{\"ok\":null}");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("first-answer-ns %lld\n",
              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
  gtk_main_quit();
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "floor", serve_empty_page, nullptr, nullptr);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "floor", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::floor", G_CALLBACK(on_ping),
                   nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(kPing, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", manager, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "floor://page/");
  gtk_main();
  return 0;
}
