#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "commands/args.hpp"
#include "store/store.hpp"

namespace corvantis {

// What a command's handler gets: the store, the desktop, and its arguments.
struct Call {
  Store& store;
  Desktop& desktop;
  const ArgReader& args;
};

// Reads the call's arguments in order, stopping at the first bad one, then
// runs the handler.
using Handler = Result<std::string> (*)(const Call&);

// Whether a command may change the store. The page's command client is
// handed the names of the reading ones (reading_commands_json).
enum class Access { reads, writes };

// Whether a command shows a dialog and waits for the user before it answers,
// so that the caller can serve other calls meanwhile.
enum class Asks { nothing, user };

struct Command {
  std::string_view name;
  Handler run;
  Access access;
  Asks asks;
};

// The one table of commands: every command's name, argument reader and
// handler, and what it does to the store and the desktop.
std::span<const Command> command_table();

// The command of that name, or null.
const Command* find_command(std::string_view name);

// The names of the commands that only read, as a JSON array: handed to the
// page's command client with its bridge, so that it knows which calls leave
// the answers it asked for early still current.
std::string reading_commands_json();

}  // namespace corvantis
