#include "main_window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

#include "assets.hpp"
#include "glib_handles.hpp"
#include "host_icons.hpp"
#include "identity.hpp"

namespace corvantis::host {

namespace {

GObjectPtr<GdkPixbuf> load_pixbuf(const PackedFile& file) {
  auto bytes = unpack(file);
  if (!bytes) return {};
  const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr);
  // Closed either way; a loader dropped open complains on stderr.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return pixbuf ? share(pixbuf) : GObjectPtr<GdkPixbuf>();
}

// The icon travels inside the program, so the window has it even when the
// program runs from the build tree with no icon theme installed.
void set_icons(GtkWindow* window) {
  std::vector<GObjectPtr<GdkPixbuf>> pixbufs;
  for (const auto& file : host_icons) {
    if (auto pixbuf = load_pixbuf(file)) pixbufs.push_back(std::move(pixbuf));
  }
  // The list only lends the pixbufs; GTK takes references of its own.
  GList* icons = nullptr;
  for (auto it = pixbufs.rbegin(); it != pixbufs.rend(); ++it) {
    icons = g_list_prepend(icons, it->get());
  }
  const Handle<GList*, g_list_free> list(icons);
  gtk_window_set_icon_list(window, list.get());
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
