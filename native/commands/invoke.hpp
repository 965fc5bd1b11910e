#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "base/desktop.hpp"
#include "store/store.hpp"

namespace corvantis {

// The answer to one command call.
struct Reply {
  bool ok = false;
  // ok: the JSON text of the result. Not ok: the bare error text (not JSON).
  std::string text;
};

// The one entry point from the bridge (and the command tool) to the core.
// args_json is the JSON text of the argument object; empty text or "null"
// counts as an empty object. Every call is answered; nothing escapes.
Reply invoke(Store& store, Desktop& desktop, std::string_view command, std::string_view args_json);

// Whether the command shows a dialog and waits for the user before it
// answers, so that the caller can serve other calls meanwhile.
bool waits_for_user(std::string_view command);

// Whether the command only reads the store, so that whatever was read before
// it is still current after it.
bool only_reads(std::string_view command);

// The same with the argument object already parsed, for callers that read it
// out of a larger document (the command tool): it is used as it is, never
// written out and read again.
Reply invoke_parsed(Store& store, Desktop& desktop, std::string_view command,
                    const nlohmann::json& args);

}  // namespace corvantis
