// Restores damaged copies of a real backup. At start the target makes a
// small store (items, movements, a business profile, an open count), backs
// it up with create_backup and keeps the backup's bytes. Each input patches
// those bytes: every three bytes are a two-byte offset (taken modulo the
// file's size) and the byte written there; one byte left over cuts the file
// short to that many 256ths of its length. The result is offered to
// restore_backup_file.
//
// Beyond the sanitizers, after every restore, refused or not: the store
// checks "ok", holds exactly the program's own tables, indexes and journal
// mode, and a sale, a new item and the list all work.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "commands/invoke.hpp"
#include "store/store.hpp"

namespace {

namespace fs = std::filesystem;

// A desktop whose open dialog always chooses the damaged file.
class ChoosingDesktop final : public corvantis::Desktop {
 public:
  std::optional<std::string> choose_save_path(const corvantis::FileType&,
                                              const std::string&) override {
    return {};
  }
  std::optional<std::string> choose_open_path(const corvantis::FileType&) override {
    return chosen;
  }
  corvantis::Result<void> open_url(const std::string&) override {
    return corvantis::fail("refused by the fuzzing desktop");
  }
  corvantis::Result<corvantis::PrintOutcome> print(const corvantis::Document&) override {
    return corvantis::fail("refused by the fuzzing desktop");
  }
  std::string chosen;
};

corvantis::Store* g_store = nullptr;
ChoosingDesktop g_desktop;
fs::path g_dir;
std::string g_backup;
std::string g_schema;

void remove_dir() {
  std::error_code ignored;
  fs::remove_all(g_dir, ignored);
}

[[noreturn]] void finding(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(text.size()), text.data());
  std::abort();
}

corvantis::Reply call(std::string_view command, std::string_view args = "") {
  corvantis::Reply reply = corvantis::invoke(*g_store, g_desktop, command, args);
  if (!reply.ok && reply.text.starts_with("internal error")) finding("exception", reply.text);
  if (g_store->poisoned()) finding("poisoned lock", reply.text);
  return reply;
}

corvantis::Reply must(std::string_view command, std::string_view args = "") {
  corvantis::Reply reply = call(command, args);
  if (!reply.ok) finding(command, reply.text);
  return reply;
}

// The rows of one query on the store file, through a connection of its own.
std::string query(const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2((g_dir / "data" / corvantis::kStoreFileName).c_str(), &db,
                      SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql,
        [](void* text, int columns, char** values, char**) {
          auto& all = *static_cast<std::string*>(text);
          for (int i = 0; i < columns; ++i)
            all += (values[i] ? values[i] : "NULL") + std::string("|");
          all += '\n';
          return 0;
        },
        &out, nullptr);
  }
  sqlite3_close_v2(db);
  return out;
}

constexpr const char* kSchema =
    "SELECT type,name,tbl_name,sql FROM sqlite_master ORDER BY type,name";

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = (fs::temp_directory_path() / "corvantis-fuzz-restore-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) std::abort();
  g_dir = dir;
  auto store = corvantis::open_store(g_dir / "data");
  if (!store) finding("cannot open the store", store.error());
  g_store = store->release();
  std::atexit(remove_dir);

  g_schema = query(kSchema);
  must("save_item", R"({"item":{"name":"Bolt","sku":"B-1","quantity":12,"unit_cost":0.25}})");
  must("save_item", R"({"item":{"name":"Nut","category":"Fixings","quantity":40,"notes":"n"}})");
  must("save_item", R"({"item":{"name":"Washer","quantity":3,"unit_price":0.1}})");
  must("adjust_stock", R"({"id":1,"change":-2,"reason":"Sale"})");
  must("receive_stock", R"({"lines":[{"id":2,"qty":10,"cost":0.05}],"reference":"PO-1"})");
  must("save_business", R"({"business":{"name":"Fuzz Shop","currency":"EUR"}})");
  must("set_count", R"({"id":3,"counted":4})");
  const std::string made = must("create_backup").text;
  const auto at = made.find("\"name\":\"") + 8;
  const fs::path backup = g_dir / "data" / "backups" / made.substr(at, made.find('"', at) - at);
  g_backup = read_bytes(backup);
  if (g_backup.empty()) finding("no backup", made);
  g_desktop.chosen = (g_dir / "chosen.db").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes = g_backup;
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::size_t offset =
        (std::size_t{data[i]} | (std::size_t{data[i + 1]} << 8)) % bytes.size();
    bytes[offset] = static_cast<char>(data[i + 2]);
  }
  if (i < size) bytes.resize(bytes.size() * std::size_t{data[i]} / 256);
  {
    std::ofstream out(g_desktop.chosen, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  const corvantis::Reply restored = call("restore_backup_file");
  if (!restored.ok && restored.text.empty()) finding("empty error", restored.text);

  // Whole and usable, whatever the file was.
  if (query("PRAGMA integrity_check") != "ok|\n")
    finding("store damaged", query("PRAGMA integrity_check"));
  if (query(kSchema) != g_schema) finding("foreign schema in the store", query(kSchema));
  if (query("PRAGMA journal_mode") != "delete|\n")
    finding("journal mode", query("PRAGMA journal_mode"));
  must("list_items");
  const std::string id = must("save_item", R"({"item":{"name":"Hinge","quantity":1}})").text;
  must("adjust_stock", R"({"id":)" + id + R"(,"change":-1,"reason":"Sale"})");
  must("delete_item", R"({"id":)" + id + "}");

  // Each restore keeps a backup of what it replaced; none is needed here.
  std::error_code ignored;
  fs::remove_all(g_dir / "data" / "backups", ignored);
  return 0;
}
