#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace corvantis::host {

// The one main window around view: title, 1200 x 800 with a floor of
// 820 x 520, resizable, no menu bar, the program's icon. Shown and focused.
GtkWindow* make_main_window(GtkApplication* application, WebKitWebView* view);

}  // namespace corvantis::host
