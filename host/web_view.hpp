#pragma once

#include <webkit2/webkit2.h>

#include "bridge.hpp"

namespace corvantis::host {

// A web context that serves the embedded page on the program's own scheme.
WebKitWebContext* make_web_context();

// The program's web view: bridge attached, navigation kept on our origin,
// page zoom held at 100 %. Returns a floating reference, as GTK widgets do.
// controlled_by_automation is only ever true in the automation build.
WebKitWebView* make_web_view(WebKitWebContext* context, Bridge& bridge,
                             bool controlled_by_automation);

}  // namespace corvantis::host
