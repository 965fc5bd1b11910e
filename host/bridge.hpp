#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/desktop.hpp"
#include "commands/early_list.hpp"
#include "glib_handles.hpp"
#include "store/store.hpp"

namespace corvantis::host {

// Carries command calls from the program's own page to corvantis::invoke and
// the answers back. Calls from any other origin, or without this run's key,
// are refused and run nothing. Every call is answered.
class Bridge {
 public:
  explicit Bridge(Desktop& desktop);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // A content manager with the bridge script and the message handler, for a
  // new web view. Call watch() with that view once it exists.
  GObjectPtr<WebKitUserContentManager> make_content_manager();
  void watch(WebKitUserContentManager* manager, WebKitWebView* view);

  // Calls that arrived before the store was ready run now, in arrival order.
  // The list of items, which the page asks for first, starts being read
  // at once; see EarlyList. The store must outlive the bridge.
  void set_store(Store& store);

  // Called after every answer; the start-up benchmark uses it to see the
  // first answered call.
  void set_answer_observer(std::function<void()> observer) { m_observer = std::move(observer); }

  struct Call;
  struct Link;

 private:
  void receive(Link& link, JSCValue* message, WebKitScriptMessageReply* reply);
  void schedule(std::unique_ptr<Call> call);
  Reply run(const Call& call);
  static gboolean run_call(gpointer data);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer data);

  Desktop& m_desktop;
  Store* m_store = nullptr;
  std::string m_key;
  std::string m_script;
  std::vector<std::unique_ptr<Call>> m_waiting;
  std::vector<std::unique_ptr<Link>> m_links;
  std::function<void()> m_observer;
  // Last, so a read still running ends before anything else goes.
  EarlyList m_early_list;
};

// The injected script with this run's key in it.
std::string bridge_script(const std::string& key);

// 128 random bits as hex, from the system's random source.
std::string new_bridge_key();

}  // namespace corvantis::host
