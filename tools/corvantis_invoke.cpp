// corvantis-invoke DATA_DIR [--save-to PATH] [--open-from PATH]
//
// Opens the store in DATA_DIR exactly as the program does, then answers one
// command per input line, {"command": NAME, "args": OBJECT}, with one output
// line, {"ok": RESULT} or {"error": TEXT}, through the same entry point as
// the window. For scripts, benchmarks and checks.
#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <string>

#include "invoke.hpp"
#include "json_writer.hpp"
#include "store.hpp"

namespace {

// The save dialog answers --save-to and the open dialog --open-from; each
// cancels when its option is not given.
struct ScriptedDesktop final : public corvantis::Desktop {
  std::optional<std::string> save_to;
  std::optional<std::string> open_from;

  std::optional<std::string> choose_save_path(const corvantis::FileType&,
                                              const std::string&) override {
    return save_to;
  }
  std::optional<std::string> choose_open_path(const corvantis::FileType&) override {
    return open_from;
  }
  corvantis::Result<void> open_url(const std::string&) override { return {}; }
};

std::string error_line(std::string_view text) {
  return "{\"error\":" + corvantis::json_string(text) + "}";
}

std::string answer_line(corvantis::Store& store, corvantis::Desktop& desktop,
                        const std::string& line) {
  const auto call = nlohmann::json::parse(line, nullptr, false);
  if (call.is_discarded() || !call.is_object()) {
    return error_line("input line is not a JSON object");
  }
  const auto command = call.find("command");
  if (command == call.end() || !command->is_string()) {
    return error_line("input line has no \"command\" text");
  }
  const auto args = call.find("args");
  const std::string args_text = args == call.end() ? "{}" : args->dump();
  const corvantis::Reply reply =
      corvantis::invoke(store, desktop, command->get<std::string>(), args_text);
  if (reply.ok) return "{\"ok\":" + reply.text + "}";
  return error_line(reply.text);
}

}  // namespace

int main(int argc, char** argv) {
  ScriptedDesktop desktop;
  bool usage_ok = argc >= 2 && argc % 2 == 0;
  for (int i = 2; usage_ok && i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--save-to") {
      desktop.save_to = argv[i + 1];
    } else if (option == "--open-from") {
      desktop.open_from = argv[i + 1];
    } else {
      usage_ok = false;
    }
  }
  if (!usage_ok) {
    std::cerr << "usage: corvantis-invoke DATA_DIR [--save-to PATH] [--open-from PATH]\n";
    return 2;
  }

  auto store = corvantis::open_store(argv[1]);
  if (!store) {
    std::cerr << "corvantis-invoke: could not open the store: " << store.error() << "\n";
    return 1;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::cout << answer_line(**store, desktop, line) << "\n" << std::flush;
  }
  return 0;
}
