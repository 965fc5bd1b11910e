// corvantis-invoke DATA_DIR [--save-to PATH]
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

class ScriptedDesktop final : public corvantis::Desktop {
 public:
  explicit ScriptedDesktop(std::optional<std::string> save_to) : m_save_to(std::move(save_to)) {}

  std::optional<std::string> choose_save_path(const std::string&) override { return m_save_to; }
  corvantis::Result<void> open_url(const std::string&) override { return {}; }

 private:
  std::optional<std::string> m_save_to;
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
  std::optional<std::string> save_to;
  if (argc == 4 && std::string(argv[2]) == "--save-to") {
    save_to = argv[3];
  } else if (argc != 2) {
    std::cerr << "usage: corvantis-invoke DATA_DIR [--save-to PATH]\n";
    return 2;
  }

  auto store = corvantis::open_store(argv[1]);
  if (!store) {
    std::cerr << "corvantis-invoke: could not open the store: " << store.error() << "\n";
    return 1;
  }
  ScriptedDesktop desktop(save_to);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::cout << answer_line(**store, desktop, line) << "\n" << std::flush;
  }
  return 0;
}
