#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "bridge.hpp"
#include "glib_handles.hpp"

namespace corvantis::host {

// A web context that serves the embedded page on the program's own scheme
// and keeps WebKit's own data and caches in webkit_dir.
GObjectPtr<WebKitWebContext> make_web_context(const std::filesystem::path& webkit_dir);

// The program's web view: bridge attached, navigation kept on our origin,
// page zoom held at 100 %. Returns a floating reference, as GTK widgets do.
// controlled_by_automation is only ever true in the automation build.
WebKitWebView* make_web_view(WebKitWebContext* context, Bridge& bridge,
                             bool controlled_by_automation);

}  // namespace corvantis::host
