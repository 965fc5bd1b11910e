#include "bridge.hpp"

#include <array>
#include <cstdio>
#include <random>
#include <utility>

#include "assets.hpp"
#include "base/json_writer.hpp"
#include "commands/command_table.hpp"
#include "commands/invoke.hpp"
#include "glib_handles.hpp"
#include "host_scripts.hpp"

namespace corvantis::host {

namespace {

constexpr const char* kHandlerName = "corvantis";
constexpr const char* kRefused = "call refused";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A string property of message, or nothing if it is absent or not a string.
// Read with its length, so a NUL inside cannot cut a command name short.
std::optional<std::string> string_property(JSCValue* message, const char* name) {
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  const GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data ? data : "", size);
}

// Compares without an early exit, so timing tells nothing about the key.
bool same_key(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace

// One accepted or refused call, holding its reply until it is answered.
struct Bridge::Call {
  Bridge* bridge = nullptr;
  Handle<WebKitScriptMessageReply*, webkit_script_message_reply_unref> reply;
  GObjectPtr<JSCContext> context;
  std::string command;
  std::string args;

  Call(Bridge* owner, WebKitScriptMessageReply* message_reply, JSCContext* js_context)
      : bridge(owner),
        reply(webkit_script_message_reply_ref(message_reply)),
        context(share(js_context)) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // The answer is data, never script text. A result goes as the very JSON
  // text the core wrote, with no envelope copied around it; the injected
  // script reads it with JSON.parse. (A JavaScriptCore object built here
  // would reach the page with its keys reordered, and records must keep
  // their key order.) An error goes as the object {err: text}, which has one
  // key and nothing to reorder.
  void answer(const Reply& result) {
    GObjectPtr<JSCValue> value(
        result.ok ? string_value(result.text)
                  : jsc_value_new_from_json(
                        context.get(),
                        (std::string("{\"err\":") + json_string(result.text) + "}").c_str()));
    if (!value) {
      webkit_script_message_reply_return_error_message(reply.get(), "no answer from the program");
    } else {
      webkit_script_message_reply_return_value(reply.get(), value.get());
    }
    if (bridge->m_observer) bridge->m_observer();
  }

  // A JavaScriptCore string of text. Made from bytes of known length, which
  // is about three times as fast as from a C string (65 against 190 ms for
  // the 16 MB list of 100,000 items on our machines). The string is a copy,
  // so the bytes only need to live through this call.
  JSCValue* string_value(const std::string& text) const {
    const GBytesPtr bytes(g_bytes_new_static(text.data(), text.size()));
    return jsc_value_new_string_from_bytes(context.get(), bytes.get());
  }
};

struct Bridge::Link {
  Bridge* bridge;
  WebKitWebView* view;
};

std::string new_bridge_key() {
  std::random_device source;
  std::array<unsigned, 4> words{};
  for (auto& word : words) word = source();
  std::string key;
  char buffer[9];
  for (auto word : words) {
    std::snprintf(buffer, sizeof buffer, "%08x", word);
    key += buffer;
  }
  return key;
}

std::string bridge_script(const std::string& key) {
  const PackedFile* file = find_packed(host_scripts, "/bridge.js");
  auto text = file ? unpack(*file) : std::nullopt;
  if (!text) return {};
  return replace_all(replace_all(replace_all(std::move(*text), "@BRIDGE_KEY@", key),
                                 "@HANDLER_NAME@", kHandlerName),
                     "@READING_COMMANDS@", reading_commands_json());
}

Bridge::Bridge(Desktop& desktop) : m_desktop(desktop), m_key(new_bridge_key()) {
  m_script = bridge_script(m_key);
}

Bridge::~Bridge() = default;

GObjectPtr<WebKitUserContentManager> Bridge::make_content_manager() {
  GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(),
                                                                         kHandlerName, nullptr);
  // Only our own page gets the script, and with it the key.
  const std::string pattern = std::string(kOrigin) + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  const Handle<WebKitUserScript*, webkit_user_script_unref> script(
      webkit_user_script_new(m_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(manager.get(), script.get());
  return manager;
}

void Bridge::watch(WebKitUserContentManager* manager, WebKitWebView* view) {
  auto link = std::make_unique<Link>(Link{this, view});
  const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), link.get());
  m_links.push_back(std::move(link));
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer data) {
  auto* link = static_cast<Link*>(data);
  link->bridge->receive(*link, message, reply);
  return TRUE;
}

void Bridge::receive(Link& link, JSCValue* message, WebKitScriptMessageReply* reply) {
  auto call = std::make_unique<Call>(this, reply, jsc_value_get_context(message));

  // The top frame must be our own page; a frame inside it, or a page that got
  // in some other way, has no key and is refused below.
  const char* page_uri = webkit_web_view_get_uri(link.view);
  if (!page_uri || !is_app_uri(page_uri) || !jsc_value_is_object(message)) {
    call->answer({false, kRefused});
    return;
  }
  auto key = string_property(message, "key");
  auto command = string_property(message, "command");
  auto args = string_property(message, "args");
  if (!key || !same_key(*key, m_key) || !command || !args) {
    call->answer({false, kRefused});
    return;
  }
  call->command = std::move(*command);
  call->args = std::move(*args);

  if (!m_store) {
    m_waiting.push_back(std::move(call));
    return;
  }
  if (waits_for_user(call->command)) {
    schedule(std::move(call));
    return;
  }
  call->answer(run(*call));
}

Reply Bridge::run(const Call& call) {
  if (auto early = m_early_list.answer_for(call.command, call.args)) return std::move(*early);
  return invoke(*m_store, m_desktop, call.command, call.args);
}

// A command with a dialog (export_csv and the like) waits in a nested main
// loop while the dialog is open. It runs from an idle source of its own, so that loop never sits
// inside WebKit's message signal (and so inside WebKit's own message dispatch) for as long as a
// person takes over the dialog; other calls, each answered in their own signal, are served
// meanwhile. Calls that waited for the store go the same way.
//
// The source owns the call: it is deleted when the source goes, whether it
// ran or was removed unrun.
void Bridge::schedule(std::unique_ptr<Call> call) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_call, call.release(),
                  [](gpointer data) { delete static_cast<Call*>(data); });
}

gboolean Bridge::run_call(gpointer data) {
  Call& call = *static_cast<Call*>(data);
  Bridge& bridge = *call.bridge;
  call.answer(bridge.run(call));
  return G_SOURCE_REMOVE;
}

void Bridge::set_store(Store& store) {
  m_store = &store;
  m_early_list.start(store);
  auto waiting = std::move(m_waiting);
  m_waiting.clear();
  for (auto& call : waiting) schedule(std::move(call));
}

}  // namespace corvantis::host
