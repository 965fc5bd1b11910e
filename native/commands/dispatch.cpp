#include <nlohmann/json.hpp>

#include <exception>
#include <span>
#include <string_view>

#include "commands/args.hpp"
#include "commands/commands.hpp"
#include "commands/invoke.hpp"

namespace corvantis {

namespace {

struct Call {
  Store& store;
  Desktop& desktop;
  const ArgReader& args;
};

using Handler = Result<std::string> (*)(const Call&);

struct Command {
  std::string_view name;
  Handler run;
};

// The command table: each entry reads its arguments in order, stopping at
// the first bad one, then runs its handler.
constexpr Command kCommands[] = {
    {"list_items", [](const Call& c) { return commands::list_items(c.store); }},
    {"get_item",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::get_item(c.store, id); });
     }},
    {"save_item",
     [](const Call& c) {
       return c.args.item("item").and_then(
           [&](const ItemInput& item) { return commands::save_item(c.store, item); });
     }},
    {"delete_item",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::delete_item(c.store, id); });
     }},
    {"adjust_stock",
     [](const Call& c) {
       return c.args.integer("id").and_then([&](std::int64_t id) {
         return c.args.number("change").and_then([&](double change) {
           return c.args.text("reason").and_then([&](const std::string& reason) {
             return commands::adjust_stock(c.store, id, change, reason);
           });
         });
       });
     }},
    {"receive_stock",
     [](const Call& c) {
       return c.args.receive_lines("lines").and_then([&](const std::vector<ReceiveLine>& lines) {
         return c.args.text("reference").and_then([&](const std::string& reference) {
           return commands::receive_stock(c.store, lines, reference);
         });
       });
     }},
    {"get_log",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::get_log(c.store, id); });
     }},
    {"get_business", [](const Call& c) { return commands::get_business(c.store); }},
    {"save_business",
     [](const Call& c) {
       return c.args.business("business").and_then([&](const BusinessInput& business) {
         return commands::save_business(c.store, business);
       });
     }},
    {"save_logo",
     [](const Call& c) {
       return c.args.text("logo").and_then(
           [&](const std::string& logo) { return commands::save_logo(c.store, logo); });
     }},
    {"remove_logo", [](const Call& c) { return commands::remove_logo(c.store); }},
    {"export_csv", [](const Call& c) { return commands::export_csv(c.store, c.desktop); }},
    {"open_url",
     [](const Call& c) {
       return c.args.text("url").and_then(
           [&](const std::string& url) { return commands::open_url(c.desktop, url); });
     }},

    // Stock count.
    {"get_count", [](const Call& c) { return commands::get_count(c.store); }},
    {"set_count",
     [](const Call& c) {
       return c.args.integer("id").and_then([&](std::int64_t id) {
         return c.args.number("counted").and_then(
             [&](double counted) { return commands::set_count(c.store, id, counted); });
       });
     }},
    {"remove_count_line",
     [](const Call& c) {
       return c.args.integer("id").and_then(
           [&](std::int64_t id) { return commands::remove_count_line(c.store, id); });
     }},
    {"discard_count", [](const Call& c) { return commands::discard_count(c.store); }},
    {"apply_count",
     [](const Call& c) {
       return c.args.text("reference").and_then([&](const std::string& reference) {
         return commands::apply_count(c.store, reference);
       });
     }},

    // Backups.
    {"list_backups", [](const Call& c) { return commands::list_backups(c.store); }},
    {"create_backup", [](const Call& c) { return commands::create_backup(c.store); }},
    {"restore_backup",
     [](const Call& c) {
       return c.args.text("name").and_then(
           [&](const std::string& name) { return commands::restore_backup(c.store, name); });
     }},
    {"delete_backup",
     [](const Call& c) {
       return c.args.text("name").and_then(
           [&](const std::string& name) { return commands::delete_backup(c.store, name); });
     }},
    {"save_backup_copy",
     [](const Call& c) { return commands::save_backup_copy(c.store, c.desktop); }},
    {"restore_backup_file",
     [](const Call& c) { return commands::restore_backup_file(c.store, c.desktop); }},

    // Import from CSV.
    {"choose_import_file", [](const Call& c) { return commands::choose_import_file(c.desktop); }},
    {"preview_import",
     [](const Call& c) {
       return c.args.text_view("text").and_then([&](std::string_view text) {
         return c.args.text("file_name").and_then([&](const std::string& file_name) {
           return commands::preview_import(c.store, text, file_name);
         });
       });
     }},
    {"import_csv",
     [](const Call& c) {
       return c.args.text_view("text").and_then([&](std::string_view text) {
         return c.args.text("file_name").and_then([&](const std::string& file_name) {
           return commands::import_csv(c.store, text, file_name);
         });
       });
     }},
};

// Commands that show a dialog and wait for the user.
constexpr std::string_view kWaitingForUser[] = {"export_csv", "save_backup_copy",
                                                "restore_backup_file", "choose_import_file"};

// Commands that read the store and never write it.
constexpr std::string_view kOnlyReading[] = {"list_items",   "get_item",  "get_log",
                                             "get_business", "get_count", "list_backups"};

bool listed(std::span<const std::string_view> names, std::string_view command) {
  for (std::string_view name : names) {
    if (name == command) return true;
  }
  return false;
}

const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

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
  return listed(kWaitingForUser, command);
}

bool only_reads(std::string_view command) {
  return listed(kOnlyReading, command);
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
