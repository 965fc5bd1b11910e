#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "backups/backup_check.hpp"
#include "backups/backup_commands.hpp"
#include "backups/backup_names.hpp"
#include "backups/backups.hpp"
#include "base/json_writer.hpp"
#include "language/tr_noop.hpp"

namespace corvantis::commands {

namespace {

// TRANSLATORS: the name of the file dialog's filter for the program's backup files
const FileType kBackupFileType{tr_noop("Inventory backup"), "db"};

void write_entry(JsonWriter& out, const backups::Entry& entry) {
  out.begin_object();
  out.key("name").value(entry.name);
  out.key("created").value(entry.created);
  out.key("kind").value(backups::kind_text(entry.kind));
  out.key("items").value(entry.counts.items);
  out.key("movements").value(entry.counts.movements);
  out.key("bytes").value(entry.bytes);
  out.end_object();
}

// Restores file into the store; the page reloads everything afterwards.
Result<void> restore_file(Store& store, const std::filesystem::path& file,
                          backups::FileOrigin origin) {
  return store.locked([&](sql::Connection& db) {
    return backups::restore_into(db, backups::folder_of(store), file, origin,
                                 backups::now_seconds());
  });
}

}  // namespace

std::string file_address(std::string_view path) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    }
  }
  return url;
}

Result<std::string> backup_place(Store& store) {
  JsonWriter out;
  out.begin_object();
  out.key("folder").value(backups::backup_folder(store.data_dir()).string());
  out.key("daily_kept").value(static_cast<std::int64_t>(backups::kDailyKept));
  out.key("weeks_kept").value(backups::kWeeksKept);
  out.key("safety_days").value(backups::kSafetyCopyDays);
  out.end_object();
  return out.take();
}

Result<std::string> open_backup_folder(Store& store, Desktop& desktop) {
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::absolute(backups::backup_folder(store.data_dir()), error);
  if (!error) std::filesystem::create_directories(folder, error);
  if (error) return fail("cannot make the backup folder: " + error.message());
  if (auto opened = desktop.open_url(file_address(folder.string())); !opened) {
    return fail(opened.error());
  }
  return std::string(kJsonNull);
}

Result<std::string> list_backups(Store& store) {
  auto entries = backups::list_backups(backups::folder_of(store));
  if (!entries) return fail(entries.error());
  JsonWriter out;
  out.begin_array();
  for (const backups::Entry& entry : *entries) write_entry(out, entry);
  out.end_array();
  return out.take();
}

Result<std::string> create_backup(Store& store) {
  // The lock keeps the program's own writes out while the copy is read.
  return store.locked([&](sql::Connection&) -> Result<std::string> {
    auto entry = backups::make_backup(backups::folder_of(store), backups::Kind::manual,
                                      backups::now_seconds());
    if (!entry) return fail(entry.error());
    JsonWriter out;
    write_entry(out, *entry);
    return out.take();
  });
}

Result<std::string> restore_backup(Store& store, const std::string& name) {
  auto file = backups::find_backup(backups::folder_of(store), name);
  if (!file) return fail(file.error());
  if (auto restored = restore_file(store, *file, backups::FileOrigin::own); !restored) {
    return fail(restored.error());
  }
  return std::string(kJsonNull);
}

Result<std::string> delete_backup(Store& store, const std::string& name) {
  if (auto deleted = backups::delete_backup(backups::folder_of(store), name); !deleted) {
    return fail(deleted.error());
  }
  return std::string(kJsonNull);
}

Result<std::string> save_backup_copy(Store& store, Desktop& desktop) {
  // The local date, as the user reads it on the file.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "inventory-backup-%Y-%m-%d.db", &local);

  // No lock while the user is choosing.
  const std::optional<std::string> path = desktop.choose_save_path(kBackupFileType, name);
  if (!path) return std::string(kJsonNull);
  return store.locked([&](sql::Connection&) -> Result<std::string> {
    auto saved = backups::save_copy(store.data_dir(), *path, store.own_files());
    if (!saved) return fail(saved.error());
    return json_string(*path);
  });
}

Result<std::string> restore_backup_file(Store& store, Desktop& desktop) {
  // No lock while the user is choosing.
  const std::optional<std::string> path = desktop.choose_open_path(kBackupFileType);
  if (!path) return std::string(kJsonNull);
  // The path, so the page can tell a restore from a cancelled dialog.
  if (auto restored = restore_file(store, *path, backups::FileOrigin::outside); !restored) {
    return fail(restored.error());
  }
  return json_string(*path);
}

Result<std::string> choose_backup_file(Store& store, Desktop& desktop) {
  // A choice made before and not restored is forgotten whatever happens now.
  {
    auto forget = store.locked([&](sql::Connection&) -> Result<void> {
      store.chosen_file().reset();
      return {};
    });
    if (!forget) return fail(forget.error());
  }
  // No lock while the user is choosing.
  const std::optional<std::string> path = desktop.choose_open_path(kBackupFileType);
  if (!path) return std::string(kJsonNull);
  std::error_code error;
  if (std::filesystem::equivalent(*path, store.data_dir() / kStoreFileName, error)) {
    return fail(backups::kStoreItself);
  }
  // Read-only: checking the file changes nothing, in it or in the store.
  auto checked = backups::open_checked(*path, backups::FileOrigin::outside);
  if (!checked) return fail(checked.error());
  struct ::stat facts {};
  if (::stat(path->c_str(), &facts) != 0) return fail(backups::kNotABackup);
  return store.locked([&](sql::Connection&) -> Result<std::string> {
    store.chosen_file() = std::filesystem::path(*path);
    JsonWriter out;
    out.begin_object();
    out.key("file_name").value(std::filesystem::path(*path).filename().string());
    out.key("created").value(backups::utc_text(static_cast<std::int64_t>(facts.st_mtime)));
    out.key("items").value(checked->counts.items);
    out.key("movements").value(checked->counts.movements);
    out.end_object();
    return out.take();
  });
}

Result<std::string> forget_chosen_file(Store& store) {
  return store.locked([&](sql::Connection&) -> Result<std::string> {
    store.chosen_file().reset();
    return std::string(kJsonNull);
  });
}

Result<std::string> restore_chosen_file(Store& store) {
  auto path = store.locked([&](sql::Connection&) -> Result<std::filesystem::path> {
    if (!store.chosen_file()) return fail("Choose a backup file first");
    std::filesystem::path chosen = std::move(*store.chosen_file());
    store.chosen_file().reset();
    return chosen;
  });
  if (!path) return fail(path.error());
  if (auto restored = restore_file(store, *path, backups::FileOrigin::outside); !restored) {
    return fail(restored.error());
  }
  return json_string(path->string());
}

}  // namespace corvantis::commands
