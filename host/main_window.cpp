#include "main_window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <string>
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

// The window's size and place as last seen, kept in the user's state folder
// (not in the store: it belongs to this computer's screen, not to the data),
// so the window reopens where it was closed.
struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool placed = false;
  bool maximized = false;
};

std::filesystem::path geometry_file() {
  return std::filesystem::path(g_get_user_state_dir()) / kApplicationId / "window.ini";
}

Geometry read_geometry() {
  Geometry geometry;
  const Handle<GKeyFile*, g_key_file_free> file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), geometry_file().c_str(), G_KEY_FILE_NONE, nullptr)) {
    return geometry;
  }
  GError* error = nullptr;
  auto get = [&](const char* key, int& into) {
    const int value = g_key_file_get_integer(file.get(), "window", key, &error);
    if (error) {
      g_clear_error(&error);
      return false;
    }
    into = value;
    return true;
  };
  const bool sized = get("width", geometry.width) && get("height", geometry.height);
  if (!sized) geometry.width = geometry.height = 0;
  geometry.placed = get("x", geometry.x) && get("y", geometry.y);
  geometry.maximized = g_key_file_get_boolean(file.get(), "window", "maximized", nullptr);
  return geometry;
}

void write_geometry(const Geometry& geometry) {
  if (geometry.width <= 0 || geometry.height <= 0) return;
  const std::filesystem::path file = geometry_file();
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return;
  const Handle<GKeyFile*, g_key_file_free> keys(g_key_file_new());
  g_key_file_set_integer(keys.get(), "window", "x", geometry.x);
  g_key_file_set_integer(keys.get(), "window", "y", geometry.y);
  g_key_file_set_integer(keys.get(), "window", "width", geometry.width);
  g_key_file_set_integer(keys.get(), "window", "height", geometry.height);
  g_key_file_set_boolean(keys.get(), "window", "maximized", geometry.maximized);
  // g_key_file_save_to_file writes beside the file and renames it over.
  g_key_file_save_to_file(keys.get(), file.c_str(), nullptr);
}

// Kept up to date as the window moves and resizes; the size of a maximized
// window is not kept, so leaving maximized goes back to the size before.
gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* geometry = static_cast<Geometry*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  geometry->maximized = gtk_window_is_maximized(window);
  if (!geometry->maximized) {
    gtk_window_get_size(window, &geometry->width, &geometry->height);
    gtk_window_get_position(window, &geometry->x, &geometry->y);
  }
  return FALSE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
  write_geometry(*static_cast<Geometry*>(data));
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
  auto* geometry = new Geometry(read_geometry());
  gtk_window_set_default_size(
      window, geometry->width >= kMinWindowWidth ? geometry->width : kWindowWidth,
      geometry->height >= kMinWindowHeight ? geometry->height : kWindowHeight);
  if (geometry->placed) gtk_window_move(window, geometry->x, geometry->y);
  if (geometry->maximized) gtk_window_maximize(window);
  gtk_window_set_resizable(window, TRUE);
  set_icons(window);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), geometry);
  g_signal_connect_data(
      window, "destroy", G_CALLBACK(on_window_destroy), geometry,
      [](gpointer data, GClosure*) { delete static_cast<Geometry*>(data); }, G_CONNECT_DEFAULT);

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
