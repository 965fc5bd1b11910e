#include "web_view.hpp"

#include <gdk/gdkkeysyms.h>

#include <filesystem>
#include <string_view>

#include "assets.hpp"
#include "script_dialogs.hpp"

namespace corvantis::host {

namespace {

// Empty documents carry no content of their own; an iframe starts on one.
bool is_inert_frame_uri(std::string_view uri) {
  return uri == "about:blank" || uri == "about:srcdoc";
}

// Keeps every frame on the program's origin. New windows are never opened:
// the program has one window and its page opens addresses through open_url.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const std::string_view target = uri ? uri : "";
  if (is_app_uri(target) || is_inert_frame_uri(target)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

bool is_zoom_key(guint keyval) {
  switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_minus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
      return true;
    default:
      return false;
  }
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) && is_zoom_key(event->keyval);
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) != 0;
}

// Whatever else might change the zoom (a gesture, a future default), it
// goes straight back to 100 %.
void on_zoom_changed(WebKitWebView* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context(const std::filesystem::path& webkit_dir) {
  // WebKit would keep its own data (caches, storage the page never uses) in
  // a folder named after the program beside ours in the data directory; it
  // goes under our own identifier in the cache directory instead.
  const GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,                        //
                   "base-data-directory", webkit_dir.c_str(),               //
                   "base-cache-directory", (webkit_dir / "cache").c_str(),  //
                   nullptr)));
  GObjectPtr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), nullptr)));
  register_asset_scheme(context.get());
  return context;
}

namespace {

// Whether the machine has a GPU that WebKit can draw with: a DRM render node.
// Without one, WebKit's accelerated path still composites every frame through
// software GL and hands it across to this process; measured on such a machine
// (Xvfb, no /dev/dri), a frame after a write took 90 to 140 ms that way against
// 35 to 45 ms drawn on the CPU directly, so there the CPU draws.
bool has_gpu_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

WebKitWebView* make_web_view(WebKitWebContext* context, Bridge& bridge,
                             bool controlled_by_automation) {
  const GObjectPtr<WebKitUserContentManager> manager = bridge.make_content_manager();
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                     //
                                   "web-context", context,                                   //
                                   "user-content-manager", manager.get(),                    //
                                   "is-controlled-by-automation", controlled_by_automation,  //
                                   nullptr));
  bridge.watch(manager.get(), view);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_zoom_text_only(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (!has_gpu_render_node()) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(view, "scroll-event", G_CALLBACK(on_scroll), nullptr);
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), nullptr);
  // WebDriver's alert commands answer WebKit's own dialogs.
  if (!controlled_by_automation) ask_page_questions_ourselves(view);
  return view;
}

}  // namespace corvantis::host
