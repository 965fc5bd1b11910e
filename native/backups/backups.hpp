#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "backups/backup_check.hpp"
#include "backups/backup_names.hpp"
#include "base/result.hpp"
#include "language/tr_noop.hpp"
#include "store/sql.hpp"
#include "store/store.hpp"

// Backups of the store in the backups folder beside inventory.db. Every
// backup is written with SQLite's online backup as NAME.part, flushed to the
// disk, opened again and checked, and only then renamed to NAME; a restore
// checks its file the same way and first backs up what it replaces. Safe to
// use from more than one thread: the folder is worked on by one at a time.
namespace corvantis::backups {

// The backups folder of one store with what is kept for it: the lock under
// which one thread at a time names, writes, renames, lists or removes its
// backups, and the counts of the backups listed so far, so that a listing
// opens each file once. The store owns it (folder_of); every call below
// that works on the folder is given it.
class Folder {
 public:
  explicit Folder(std::filesystem::path data_dir);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder that holds inventory.db; the backups are in data_dir/backups.
  const std::filesystem::path& data_dir() const { return m_data_dir; }

  struct State;  // the lock and the counts, known to backups.cpp alone
  State& state() { return *m_state; }

 private:
  const std::filesystem::path m_data_dir;
  std::unique_ptr<State> m_state;
};

// The backups folder of store, made on first use and gone with the store.
Folder& folder_of(Store& store);

inline constexpr const char* kNoSuchBackup = tr_noop("No such backup");
inline constexpr const char* kStoreItself =
    tr_noop("This file is the inventory itself, not a backup");

struct Entry {
  std::string name;
  std::string created;  // UTC, YYYY-MM-DD HH:MM:SS
  Kind kind = Kind::manual;
  Counts counts;
  std::int64_t bytes = 0;
};

std::filesystem::path backup_folder(const std::filesystem::path& data_dir);

// Seconds since the epoch, now.
std::int64_t now_seconds();

// The backups the program made, newest first. Files of any other name,
// unfinished .part files included, are not listed.
Result<std::vector<Entry>> list_backups(Folder& folder);

// A read-only connection to the store in data_dir for copying it: memory
// mapped (quicker than reads for a whole-file copy) and waiting for other
// processes' writes like the store's own connection.
Result<sql::Connection> open_store_for_copy(const std::filesystem::path& data_dir);

// Backs up the folder's store as a backup of the given kind made at now,
// then prunes by the retention rules. A caller that writes to the store
// holds the store lock meanwhile; other processes may go on, as the copy is
// read inside one transaction. A failure leaves nothing behind and says why.
// A stop request abandons the backup.
Result<Entry> make_backup(Folder& folder, Kind kind, std::int64_t now,
                          const std::stop_token& stop = {});

// Writes a checked copy of source's database at part_path, an empty file
// the caller made, and answers what it holds. The caller renames it into
// place or removes it.
Result<Counts> write_checked_copy(sql::Connection& source, const std::filesystem::path& part_path,
                                  const std::stop_token& stop = {});

// Writes a checked backup of the store in data_dir at target, a file of the
// user's choosing: beside it first, then renamed over it. The store's own
// files (protected_files) are refused. Answers the file written.
Result<std::filesystem::path> save_copy(const std::filesystem::path& data_dir,
                                        const std::filesystem::path& target,
                                        std::span<const std::filesystem::path> protected_files);

// The file of the listed backup called name; kNoSuchBackup for any other
// name (a path, an empty name, a file the program did not name).
Result<std::filesystem::path> find_backup(Folder& folder, std::string_view name);

Result<void> delete_backup(Folder& folder, std::string_view name);

// Checks file and builds a new store of its rows, then takes db's write
// lock, backs up db as "before restore" and replaces every row of db with
// the new store's in that one transaction, so an interruption at any point
// leaves one or the other, and no other process writes in between. The
// caller holds the store lock.
Result<void> restore_into(sql::Connection& db, Folder& folder, const std::filesystem::path& file,
                          FileOrigin origin, std::int64_t now);

// Removes the backups the retention rules drop at now.
Result<void> prune_backups(Folder& folder, std::int64_t now);

// Removes the .part files an interrupted backup left behind.
void remove_leftovers(Folder& folder);

// What the program does once at start, beside the window: removes
// leftovers, makes the daily backup when one is due and the store holds
// anything, and prunes. Reads the store through a read-only connection of
// its own. Answers the daily backup it made, if any. A stop request (the
// program closing) abandons the backup, to be made at the next start.
Result<std::optional<Entry>> start_of_day(Folder& folder, std::int64_t now,
                                          const std::stop_token& stop = {});

// The same but for the leftovers: the daily backup when due, then pruning.
Result<std::optional<Entry>> daily_backup_if_due(Folder& folder, std::int64_t now,
                                                 const std::stop_token& stop = {});

// What the program does for backups while it runs: start_of_day at start,
// then daily_backup_if_due after each wait (wait(seconds) answers false when
// the program is closing; clock gives now), so a program left open makes one
// daily backup per local day. A failure is handed to failed and tried again
// at the next check.
void keep_daily_backups(Folder& folder, const std::function<std::int64_t()>& clock,
                        const std::function<bool(std::int64_t)>& wait,
                        const std::function<void(const std::string&)>& failed,
                        const std::stop_token& stop = {});

}  // namespace corvantis::backups
