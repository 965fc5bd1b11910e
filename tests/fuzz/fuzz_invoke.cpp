// Feeds arbitrary command names and argument texts to invoke on one
// throw-away store. Input: the first byte picks one of the thirteen commands,
// the stock count's five or the backups' and import's nine (or, for the
// remaining values, takes the name from the input up to a NUL byte); the
// rest is the argument text. Backups made on the way are kept in check by
// the program's own retention rules.
//
// Beyond the sanitizers, every answer is checked: a success must be JSON,
// a failure must say something, and no call may end in an escaped exception
// or a poisoned lock.
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "commands/invoke.hpp"
#include "store/store.hpp"

namespace {

constexpr std::array<std::string_view, 13> kCommands = {
    "list_items",    "get_item",   "save_item",    "delete_item",   "adjust_stock",
    "receive_stock", "get_log",    "get_business", "save_business", "save_logo",
    "remove_logo",   "export_csv", "open_url"};

// The stock count's commands.
constexpr std::array<std::string_view, 5> kCountCommands = {
    "get_count", "set_count", "remove_count_line", "discard_count", "apply_count"};

// The backups' and the import's commands.
constexpr std::array<std::string_view, 12> kBackupImportCommands = {
    "list_backups",       "create_backup",       "restore_backup",     "delete_backup",
    "save_backup_copy",   "restore_backup_file", "choose_backup_file", "restore_chosen_file",
    "forget_chosen_file", "choose_import_file",  "preview_import",     "import_csv"};

// A desktop where the user always cancels and no address ever opens.
class RefusingDesktop final : public corvantis::Desktop {
 public:
  std::optional<std::string> choose_save_path(const corvantis::FileType&,
                                              const std::string&) override {
    return {};
  }
  std::optional<std::string> choose_open_path(const corvantis::FileType&) override { return {}; }
  corvantis::Result<void> open_url(const std::string&) override {
    return corvantis::fail("refused by the fuzzing desktop");
  }
  corvantis::Result<corvantis::PrintOutcome> print(const corvantis::Document&) override {
    return corvantis::PrintOutcome::cancelled;
  }
};

corvantis::Store* g_store = nullptr;
RefusingDesktop g_desktop;
std::filesystem::path g_dir;

void remove_store_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
}

[[noreturn]] void finding(std::string_view what, std::string_view command, std::string_view text) {
  std::fprintf(stderr, "%.*s: command %.*s answered %.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(command.size()), command.data(),
               static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = (std::filesystem::temp_directory_path() / "corvantis-fuzz-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) std::abort();
  auto store = corvantis::open_store(dir);
  if (!store) {
    std::fprintf(stderr, "cannot open the store: %s\n", store.error().c_str());
    std::abort();
  }
  // Kept open for the whole run; libFuzzer ends the run through exit(), and
  // a crash leaves the directory for inspection.
  g_store = store->release();
  g_dir = dir;
  std::atexit(remove_store_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t pick = data[0] % 32;
  std::string_view command;
  if (pick < kCommands.size()) {
    command = kCommands[pick];
  } else if ((pick -= kCommands.size()) < kCountCommands.size()) {
    command = kCountCommands[pick];
  } else if ((pick -= kCountCommands.size()) < kBackupImportCommands.size()) {
    command = kBackupImportCommands[pick];
  } else {
    const std::size_t end = input.find('\0');
    command = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }

  const corvantis::Reply reply = corvantis::invoke(*g_store, g_desktop, command, input);

  if (reply.ok) {
    if (!nlohmann::json::accept(reply.text)) finding("result is not JSON", command, reply.text);
  } else {
    if (reply.text.empty()) finding("empty error", command, reply.text);
    if (reply.text.starts_with("internal error")) finding("exception", command, reply.text);
    if (g_store->poisoned()) finding("poisoned lock", command, reply.text);
  }
  return 0;
}
