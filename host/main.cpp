// Start-up of the window program: identity, the one window, then the store.
//
// The same source builds two programs. corvantis-inventory never lets WebKit
// automation in. corvantis-inventory-automation (CORVANTIS_AUTOMATION) exists
// only for the window tests: given --automation it waits for a WebDriver
// session to ask for the window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "assets.hpp"
#include "bridge.hpp"
#include "daily_backup.hpp"
#include "glib_handles.hpp"
#include "gtk_desktop.hpp"
#include "identity.hpp"
#include "main_window.hpp"
#include "store/store.hpp"
#include "web_view.hpp"

#ifndef CORVANTIS_PROGRAM_NAME
#define CORVANTIS_PROGRAM_NAME "corvantis-inventory"
#endif

namespace {

using namespace corvantis;
using namespace corvantis::host;

struct App {
  GObjectPtr<GtkApplication> application;
  GObjectPtr<WebKitWebContext> context;
  GtkDesktop desktop;
  std::unique_ptr<Store> store;
  // After the store, so it goes first: the bridge may still be reading it.
  Bridge bridge{desktop};
  GtkWindow* window = nullptr;
  bool automation = false;
  // How long a call waits for a store another program holds.
  std::chrono::milliseconds busy_timeout = kBusyTimeout;
  bool store_requested = false;
  int exit_status = 0;
  // Last, so it is joined first: the daily backup ends before anything else goes.
  std::jthread daily_backup;
};

std::filesystem::path data_directory() {
  return std::filesystem::path(g_get_user_data_dir()) / kApplicationId;
}

// WebKit's own data; the page keeps nothing there that must survive.
std::filesystem::path webkit_directory() {
  return std::filesystem::path(g_get_user_cache_dir()) / kApplicationId / "webkit";
}

// Runs once the window exists and its page has started loading. Calls that
// the page sends meanwhile wait in the bridge and run when this is done.
gboolean open_store_step(gpointer data) {
  auto& app = *static_cast<App*>(data);
  auto opened = open_store(data_directory(), app.busy_timeout);
  if (!opened) {
    g_printerr("%s: cannot open the store: %s\n", kProductName, opened.error().c_str());
    app.exit_status = 1;
    g_application_quit(G_APPLICATION(app.application.get()));
    return G_SOURCE_REMOVE;
  }
  app.store = std::move(*opened);
  app.bridge.set_store(*app.store);
  app.desktop.set_store(*app.store);
  app.daily_backup = start_daily_backup(*app.store);
  return G_SOURCE_REMOVE;
}

WebKitWebView* create_main_window(App& app) {
  WebKitWebView* view = make_web_view(app.context.get(), app.bridge, app.automation);
  app.window = make_main_window(app.application.get(), view);
  g_object_add_weak_pointer(G_OBJECT(app.window), reinterpret_cast<gpointer*>(&app.window));
  webkit_web_view_load_uri(view, kStartPage);
  if (!app.store_requested) {
    app.store_requested = true;
    g_idle_add(open_store_step, &app);
  }
  return view;
}

#ifdef CORVANTIS_STARTUP_PROBE
// The start-up benchmark's build: report when the first call was answered
// (CLOCK_MONOTONIC, which the benchmark also reads) and end there.
void watch_first_answer(App& app) {
  app.bridge.set_answer_observer([&app] {
    static bool reported = false;
    if (reported) return;
    reported = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first-answer-ns %lld\n",
                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    g_application_quit(G_APPLICATION(app.application.get()));
  });
}
#endif

#ifdef CORVANTIS_AUTOMATION
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (app.window) return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(app.window)));
  WebKitWebView* view = create_main_window(app);
  // The window now keeps the application alive; see on_activate.
  g_application_release(G_APPLICATION(app.application.get()));
  return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const Handle<WebKitApplicationInfo*, webkit_application_info_unref> info(
      webkit_application_info_new());
  webkit_application_info_set_name(info.get(), CORVANTIS_PROGRAM_NAME);
  webkit_application_info_set_version(info.get(), kVersionMajor, kVersionMinor, kVersionPatch);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}
#endif

void on_startup(GApplication*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  app.context = make_web_context(webkit_directory());
#ifdef CORVANTIS_AUTOMATION
  if (app.automation) {
    webkit_web_context_set_automation_allowed(app.context.get(), TRUE);
    g_signal_connect(app.context.get(), "automation-started", G_CALLBACK(on_automation_started),
                     data);
  }
#endif
}

void on_activate(GApplication*, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (app.window) {
    gtk_window_present(app.window);
    return;
  }
  if (app.automation) {
    // No window until the session asks for one; hold the application open
    // until then.
    if (!app.store_requested) g_application_hold(G_APPLICATION(app.application.get()));
    return;
  }
  create_main_window(app);
}

}  // namespace

int main(int argc, char** argv) {
  App app;
  GApplicationFlags flags = G_APPLICATION_DEFAULT_FLAGS;
#ifdef CORVANTIS_AUTOMATION
  // --busy-timeout=MS: the window tests of what a refusal by a locked store
  // shows need not wait the program's full time for each refusal.
  constexpr std::string_view kBusyOption = "--busy-timeout=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") app.automation = true;
    if (arg.starts_with(kBusyOption)) {
      app.busy_timeout = std::chrono::milliseconds(
          std::strtol(std::string(arg.substr(kBusyOption.size())).c_str(), nullptr, 10));
    }
  }
  // Test sessions run one program each; a second one must not hand its
  // activation to the first.
  flags = G_APPLICATION_NON_UNIQUE;
#else
  (void)argc;
  (void)argv;
#endif

  g_set_prgname(CORVANTIS_PROGRAM_NAME);
  g_set_application_name(kProductName);
  app.application = GObjectPtr<GtkApplication>(gtk_application_new(kApplicationId, flags));
  g_signal_connect(app.application.get(), "startup", G_CALLBACK(on_startup), &app);
  g_signal_connect(app.application.get(), "activate", G_CALLBACK(on_activate), &app);
#ifdef CORVANTIS_STARTUP_PROBE
  watch_first_answer(app);
#endif

  // The program takes no command line of its own, so GApplication sees none.
  const int status = g_application_run(G_APPLICATION(app.application.get()), 0, nullptr);
  return app.exit_status != 0 ? app.exit_status : status;
}
