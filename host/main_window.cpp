#include "main_window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "assets.hpp"
#include "host_icons.hpp"
#include "identity.hpp"

namespace corvantis::host {

namespace {

GdkPixbuf* load_pixbuf(const PackedFile& file) {
  auto bytes = unpack(file);
  if (!bytes) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

// The icon travels inside the program, so the window has it even when the
// program runs from the build tree with no icon theme installed.
void set_icons(GtkWindow* window) {
  GList* icons = nullptr;
  for (const auto& file : host_icons) {
    if (GdkPixbuf* pixbuf = load_pixbuf(file)) icons = g_list_append(icons, pixbuf);
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

void on_view_close(WebKitWebView* view, gpointer) {
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view))) gtk_widget_destroy(window);
}

}  // namespace

GtkWindow* make_main_window(GtkApplication* application, WebKitWebView* view) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_application(window, application);
  gtk_window_set_title(window, kProductName);
  gtk_window_set_role(window, "main");
  gtk_window_set_default_size(window, kWindowWidth, kWindowHeight);
  gtk_window_set_resizable(window, TRUE);
  set_icons(window);

  // The floor belongs to the page area, so it holds whatever decorations add.
  gtk_widget_set_size_request(GTK_WIDGET(view), kMinWindowWidth, kMinWindowHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);

  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return window;
}

}  // namespace corvantis::host
