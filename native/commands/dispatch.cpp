/*
 * Turns a command's name and argument text into a Reply: the name is looked up in the command
 * table, the text is parsed, and the handler runs with the store, the desktop and a reader over
 * the arguments. invoke does the parsing and hands on to invoke_parsed, which callers with parsed
 * arguments enter directly. Both run their work inside answer_whatever_happens, so an exception
 * becomes an error reply.
 */
#include <nlohmann/json.hpp>

#include <exception>
#include <string_view>

#include "commands/args.hpp"
#include "commands/command_table.hpp"
#include "commands/invoke.hpp"

namespace corvantis {

namespace {

Reply answer(Result<std::string> result) {
  if (result) return {true, std::move(*result)};
  return {false, std::move(result.error())};
}

Reply not_found(std::string_view command) {
  return {false, "Command " + std::string(command) + " not found"};
}

// Nothing may escape: the page is owed an answer for every call. An
// exception thrown under the store lock has poisoned it on the way out.
template <class Work>
Reply answer_whatever_happens(Work work) {
  try {
    return work();
  } catch (const std::exception& error) {
    return {false, std::string("internal error: ") + error.what()};
  } catch (...) {
    return {false, "internal error"};
  }
}

}  // namespace

bool waits_for_user(std::string_view command) {
  const Command* found = find_command(command);
  return found && found->asks == Asks::user;
}

bool only_reads(std::string_view command) {
  const Command* found = find_command(command);
  // An unknown name counts as not reading, so EarlyList::answer_for drops its early answers rather
  // than trust them.
  return found && found->access == Access::reads;
}

Reply invoke_parsed(Store& store, Desktop& desktop, std::string_view command,
                    const nlohmann::json& args) {
  return answer_whatever_happens([&]() -> Reply {
    const Command* found = find_command(command);
    if (!found) return not_found(command);
    const ArgReader reader(command, args);
    return answer(found->run(Call{store, desktop, reader}));
  });
}

Reply invoke(Store& store, Desktop& desktop, std::string_view command, std::string_view args_json) {
  return answer_whatever_happens([&]() -> Reply {
    // An unknown name is told before anything about its arguments.
    if (!find_command(command)) return not_found(command);
    nlohmann::json args = nlohmann::json::object();
    if (!args_json.empty()) {
      // The false keeps the parser from throwing: broken text comes back as a discarded value and
      // gets its own message instead of an internal error.
      args = nlohmann::json::parse(args_json, nullptr, false);
      if (args.is_discarded()) {
        return {false, "invalid args for command `" + std::string(command) +
                           "`: the argument text is not valid JSON"};
      }
    }
    return invoke_parsed(store, desktop, command, args);
  });
}

}  // namespace corvantis
