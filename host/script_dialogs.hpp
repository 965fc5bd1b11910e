#pragma once

#include <webkit2/webkit2.h>

namespace corvantis::host {

// The page's confirm() and alert() are asked in a window of the program's
// own, titled with its name and modal to the main window, instead of
// WebKit's, which is titled with the page's address. Prompts and the
// question before leaving a page stay WebKit's.
void ask_page_questions_ourselves(WebKitWebView* view);

}  // namespace corvantis::host
