#include "backups/backups.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "backups/restore_copy.hpp"
#include "base/file_replace.hpp"
#include "base/unique_fd.hpp"
#include "store/store.hpp"

namespace corvantis::backups {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPartSuffix = ".part";
// The new store a restore builds, in the backup folder until it is copied in.
constexpr const char* kRestorePart = "restoring.part";

// Item and movement counts of a listed backup. A file whose size or time
// changed is read again.
struct CachedCounts {
  std::int64_t bytes = 0;
  fs::file_time_type modified;
  Counts counts;
};

}  // namespace

struct Folder::State {
  // One thread at a time names, writes, renames, lists or removes backups.
  std::mutex mutex;
  // Counts of listed backups, keyed by path, guarded by the mutex.
  std::map<fs::path, CachedCounts> counts;
};

Folder::Folder(fs::path data_dir)
    : m_data_dir(std::move(data_dir)), m_state(std::make_unique<State>()) {}

Folder::~Folder() = default;

Folder& folder_of(Store& store) {
  return store.companion<Folder>();
}

namespace {

std::string system_text(int error) {
  return std::generic_category().message(error);
}

// Flushes a folder, which makes a rename in it lasting.
Result<void> sync_folder(const fs::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) return fail(system_text(errno));
  return {};
}

// Removes a .part file on the way out unless it was renamed into place.
class PartFile {
 public:
  explicit PartFile(fs::path path) : m_path(std::move(path)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    if (!m_kept) {
      std::error_code ignored;
      fs::remove(m_path, ignored);
    }
  }
  const fs::path& path() const { return m_path; }
  void keep() { m_kept = true; }

 private:
  fs::path m_path;
  bool m_kept = false;
};

struct Listed {
  BackupName name;
  fs::path path;
};

// The backups in the folder, in no particular order; a missing folder holds none.
Result<std::vector<Listed>> backups_in(const fs::path& folder) {
  std::vector<Listed> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error == std::errc::no_such_file_or_directory) return found;
  for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
    // Only plain files: a link named like a backup is not one the program made.
    std::error_code ignored;
    if (it->is_symlink(ignored) || !it->is_regular_file(ignored)) continue;
    if (auto name = parse_backup_name(it->path().filename().string())) {
      found.push_back({*name, it->path()});
    }
  }
  if (error) return fail("Cannot read the backup folder: " + error.message());
  return found;
}

std::vector<BackupName> names_of(const std::vector<Listed>& listed) {
  std::vector<BackupName> names;
  for (const Listed& backup : listed) names.push_back(backup.name);
  return names;
}

// Counts of a listed backup from the cache, or read from the file. A file
// that cannot be read lists as empty; restoring it is refused with a reason.
// The folder lock is held.
Counts listed_counts(Folder::State& state, const fs::path& path, std::int64_t bytes) {
  std::error_code error;
  const auto modified = fs::last_write_time(path, error);
  auto& cache = state.counts;
  if (auto hit = cache.find(path);
      hit != cache.end() && hit->second.bytes == bytes && hit->second.modified == modified) {
    return hit->second.counts;
  }
  Counts counts;
  if (auto db = open_backup_file(path)) {
    counts = count_rows(*db).value_or(Counts{});
  }
  cache[path] = {bytes, modified, counts};
  return counts;
}

Entry entry_of(const Listed& backup, const Counts& counts, std::int64_t bytes) {
  return Entry{backup.name.file_name(), utc_text(backup.name.time), backup.name.kind, counts,
               bytes};
}

Result<void> prune_locked(Folder& backups, std::int64_t now) {
  const fs::path folder = backup_folder(backups.data_dir());
  auto listed = backups_in(folder);
  if (!listed) return fail(listed.error());
  std::string first_error;
  for (const BackupName& name : backups_to_prune(names_of(*listed), now)) {
    std::error_code error;
    fs::remove(folder / name.file_name(), error);
    if (error && first_error.empty())
      first_error = "Cannot remove an old backup: " + error.message();
    backups.state().counts.erase(folder / name.file_name());
  }
  if (!first_error.empty()) return fail(first_error);
  return {};
}

// Makes an empty NAME.part for a new backup. Backups made in one second,
// of any kind, are numbered on from the highest number there, so their
// names alone keep them in order. The folder lock is held.
Result<std::pair<BackupName, fs::path>> new_part_file(const fs::path& folder, Kind kind,
                                                      std::int64_t now) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail("cannot make the backup folder: " + error.message());
  BackupName name{now, kind, 1};
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    fs::path file = it->path().filename();
    if (file.extension() == kPartSuffix) file = file.stem();
    if (auto other = parse_backup_name(file.string()); other && other->time == now) {
      name.sequence = std::max(name.sequence, other->sequence + 1);
    }
  }
  if (error) return fail("cannot read the backup folder: " + error.message());
  for (;; ++name.sequence) {
    fs::path part = folder / name.file_name();
    part += kPartSuffix;
    const UniqueFd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() >= 0) return std::pair{name, part};
    if (errno != EEXIST) return fail(system_text(errno));
  }
}

}  // namespace

fs::path backup_folder(const fs::path& data_dir) {
  return data_dir / "backups";
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Result<std::vector<Entry>> list_backups(Folder& folder) {
  const std::lock_guard guard(folder.state().mutex);
  auto listed = backups_in(backup_folder(folder.data_dir()));
  if (!listed) return fail(listed.error());
  std::sort(listed->begin(), listed->end(),
            [](const Listed& a, const Listed& b) { return a.name.newer_than(b.name); });
  std::vector<Entry> entries;
  for (const Listed& backup : *listed) {
    std::error_code error;
    const auto bytes = static_cast<std::int64_t>(fs::file_size(backup.path, error));
    if (error) continue;  // removed from outside meanwhile
    entries.push_back(entry_of(backup, listed_counts(folder.state(), backup.path, bytes), bytes));
  }
  return entries;
}

Result<sql::Connection> open_store_for_copy(const fs::path& data_dir) {
  auto db = sql::Connection::open_read_only((data_dir / kStoreFileName).string());
  if (!db) return fail(db.error());
  if (auto timeout = db->set_busy_timeout(kBusyTimeout); !timeout) return fail(timeout.error());
  if (auto mapped = db->exec(kMapWholeFile); !mapped) return fail(mapped.error());
  return db;
}

namespace {

// The first half of write_checked_copy: the copy, and the counts of the
// store it was copied from.
Result<Counts> write_copy(sql::Connection& source, const fs::path& part_path,
                          const std::stop_token& stop) {
  // One read transaction for the copy and the counts, so they see the same
  // state; it is started by a first read here, as a copy begun outside a
  // transaction would run in one of its own. Counting after the copy finds
  // the file already mapped in.
  auto snapshot = sql::Transaction::begin_read(source);
  if (!snapshot) return fail(snapshot.error());
  if (auto read = source.exec("SELECT 1 FROM sqlite_schema LIMIT 1"); !read) {
    return fail(read.error());
  }
  auto target = sql::Connection::open(part_path.string());
  if (!target) return fail(target.error());
  // The file is not a backup until it is checked and renamed, and it is
  // flushed as a whole by check_copy, so it needs no journal and no syncs of
  // its own.
  if (auto fast = target->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"); !fast) {
    return fail(fast.error());
  }
  if (auto copied = sql::copy_database(source, *target, stop); !copied) {
    return fail(copied.error());
  }
  // A store another program switched to write-ahead logging passes that
  // on in the file's header; a backup says rollback journal, so reading
  // it never leaves -wal and -shm files beside it.
  if (auto rollback = target->exec("PRAGMA journal_mode=DELETE"); !rollback) {
    return fail(rollback.error());
  }
  return count_rows(source);
}

// The second half: the copy at part_path checked, found to hold counts, and
// flushed. Reads only the copy, so it may run while the store is written.
Result<void> check_copy(const fs::path& part_path, const Counts& counts,
                        const std::stop_token& stop) {
  const UniqueFd part(::open(part_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (part.get() < 0) return fail(system_text(errno));
  // The disk writes the copy out while the check reads it from memory.
  ::sync_file_range(part.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  auto checked = open_checked(part_path, FileOrigin::own, stop);
  if (!checked) return fail("the copy failed its check: " + checked.error());
  if (checked->counts != counts) {
    return fail("the copy holds " + std::to_string(checked->counts.items) + " items and " +
                std::to_string(checked->counts.movements) + " movements where the store holds " +
                std::to_string(counts.items) + " and " + std::to_string(counts.movements));
  }
  if (::fsync(part.get()) != 0) return fail(system_text(errno));
  return {};
}

}  // namespace

Result<Counts> write_checked_copy(sql::Connection& source, const fs::path& part_path,
                                  const std::stop_token& stop) {
  auto counts = write_copy(source, part_path, stop);
  if (!counts) return fail(counts.error());
  if (auto checked = check_copy(part_path, *counts, stop); !checked) return fail(checked.error());
  return counts;
}

namespace {

// A backup copied into its .part file, not yet checked nor named.
struct CopiedBackup {
  BackupName name;
  std::unique_ptr<PartFile> part;
  Counts counts;
};

// The first half of make_backup_locked: the copy of the store.
Result<CopiedBackup> copy_store_locked(Folder& backups, Kind kind, std::int64_t now,
                                       const std::stop_token& stop) {
  auto source = open_store_for_copy(backups.data_dir());
  if (!source) return fail("Backup failed: " + source.error());
  auto made = new_part_file(backup_folder(backups.data_dir()), kind, now);
  if (!made) return fail("Backup failed: " + made.error());
  CopiedBackup copied{made->first, std::make_unique<PartFile>(made->second), {}};
  auto counts = write_copy(*source, copied.part->path(), stop);
  if (!counts) return fail("Backup failed: " + counts.error());
  copied.counts = *counts;
  return copied;
}

// The second half: the copy checked, flushed, renamed into place; older
// backups pruned. Touches no file but the backups'.
Result<Entry> finish_backup_locked(Folder& backups, CopiedBackup& copied, std::int64_t now,
                                   const std::stop_token& stop) {
  if (auto checked = check_copy(copied.part->path(), copied.counts, stop); !checked) {
    return fail("Backup failed: " + checked.error());
  }
  const fs::path folder = backup_folder(backups.data_dir());
  const fs::path path = folder / copied.name.file_name();
  std::error_code error;
  fs::rename(copied.part->path(), path, error);
  if (error) return fail("Backup failed: " + error.message());
  copied.part->keep();
  if (auto synced = sync_folder(folder); !synced) {
    return fail("Backup failed: " + synced.error());
  }

  const auto bytes = static_cast<std::int64_t>(fs::file_size(path, error));
  backups.state().counts[path] = {bytes, fs::last_write_time(path, error), copied.counts};
  // The new backup is safe whatever pruning meets; it is never pruned itself.
  (void)prune_locked(backups, now);
  return entry_of({copied.name, path}, copied.counts, bytes);
}

// make_backup with the folder lock held.
Result<Entry> make_backup_locked(Folder& backups, Kind kind, std::int64_t now,
                                 const std::stop_token& stop) {
  auto copied = copy_store_locked(backups, kind, now, stop);
  if (!copied) return fail(copied.error());
  return finish_backup_locked(backups, *copied, now, stop);
}

// The name the new store is attached to the store by while its rows are
// copied in.
constexpr const char* kRestored = "restored";

// A file attached to a connection for as long as this lives; detached when
// it ends, which is after any transaction begun meanwhile has ended.
class Attached {
 public:
  static Result<Attached> attach(sql::Connection& db, const fs::path& file, const char* name) {
    auto uri = backup_file_uri(file);
    if (!uri) return fail(uri.error());
    auto attach = db.prepare(std::string("ATTACH ?1 AS ") + name);
    if (!attach) return fail(attach.error());
    if (auto done = attach->bind(1, std::string_view(*uri)).run(); !done) {
      return fail(done.error());
    }
    return Attached(db, name);
  }
  Attached(Attached&& other) noexcept
      : m_db(std::exchange(other.m_db, nullptr)), m_name(other.m_name) {}
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
  Attached& operator=(Attached&&) = delete;
  ~Attached() {
    if (m_db != nullptr) (void)m_db->exec((std::string("DETACH ") + m_name).c_str());
  }

 private:
  Attached(sql::Connection& db, const char* name) : m_db(&db), m_name(name) {}
  sql::Connection* m_db;
  const char* m_name;
};

// The texts of a file refused for what it holds, which a restore answers as
// they are; any other failure is the restore's own.
bool is_refusal(const std::string& text) {
  return text == kNotABackup || text == kDamagedBackup || text.starts_with(kDoesNotFit);
}

}  // namespace

Result<Entry> make_backup(Folder& folder, Kind kind, std::int64_t now,
                          const std::stop_token& stop) {
  const std::lock_guard guard(folder.state().mutex);
  return make_backup_locked(folder, kind, now, stop);
}

Result<fs::path> save_copy(const fs::path& data_dir, const fs::path& target,
                           std::span<const fs::path> protected_files) {
  auto source = open_store_for_copy(data_dir);
  if (!source) return fail("Backup failed: " + source.error());
  auto file = FileReplacement::begin(target, protected_files, "a backup copy");
  if (!file) return fail(file.error());
  if (auto counts = write_checked_copy(*source, file->temp_path()); !counts) {
    return fail("Backup failed: " + counts.error());
  }
  if (auto committed = file->commit(); !committed) {
    return fail("Backup failed: " + committed.error());
  }
  return file->target();
}

Result<fs::path> find_backup(Folder& folder, std::string_view name) {
  const std::lock_guard guard(folder.state().mutex);
  auto listed = backups_in(backup_folder(folder.data_dir()));
  if (!listed) return fail(listed.error());
  for (const Listed& backup : *listed) {
    if (backup.path.filename() == name) return backup.path;
  }
  return fail(kNoSuchBackup);
}

Result<void> delete_backup(Folder& folder, std::string_view name) {
  auto path = find_backup(folder, name);
  if (!path) return fail(path.error());
  const std::lock_guard guard(folder.state().mutex);
  std::error_code error;
  if (!fs::remove(*path, error)) {
    return fail(error ? "Cannot delete the backup: " + error.message() : kNoSuchBackup);
  }
  folder.state().counts.erase(*path);
  return {};
}

namespace {

// The backup opened for its rows to be copied while open_checked checks it
// on a connection of its own; nothing copied counts until the check passed.
Result<sql::Connection> open_for_copy(const fs::path& file, FileOrigin origin) {
  // Only a plain file is opened: SQLite would wait forever on a FIFO.
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return fail(kNotABackup);
  auto db = open_backup_file(file);
  if (!db) return fail(db.error());
  if (origin == FileOrigin::own) {
    if (auto mapped = db->exec(kMapWholeFile); !mapped) return fail(mapped.error());
  }
  // Ended by closing the connection.
  if (auto begun = db->exec("BEGIN DEFERRED"); !begun) return fail(begun.error());
  return db;
}

}  // namespace

Result<void> restore_into(sql::Connection& db, Folder& backups, const fs::path& file,
                          FileOrigin origin, std::int64_t now) {
  std::error_code error;
  if (fs::equivalent(file, backups.data_dir() / kStoreFileName, error)) return fail(kStoreItself);
  // The whole check of the file runs beside the copy of its rows (both only
  // read it), and its answer comes first: a file that fails it is refused
  // for that, whatever the copy met.
  auto checking = std::async(std::launch::async, [&] { return open_checked(file, origin); });

  // The new store is built in the backup folder, under its lock so that no
  // removal of leftovers takes it meanwhile.
  const std::lock_guard guard(backups.state().mutex);
  const fs::path folder = backup_folder(backups.data_dir());
  PartFile part(folder / kRestorePart);
  Result<Counts> copied = [&]() -> Result<Counts> {
    fs::create_directories(folder, error);
    if (error) return fail("cannot make the backup folder: " + error.message());
    fs::remove(part.path(), error);
    if (const UniqueFd made(
            ::open(part.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        made.get() < 0) {
      return fail(system_text(errno));
    }
    auto source = open_for_copy(file, origin);
    if (!source) return fail(source.error());
    return copy_known_rows(*source, file, origin, part.path());
  }();
  auto checked = checking.get();
  if (!checked) return fail(checked.error());
  if (!copied) {
    if (is_refusal(copied.error())) return fail(copied.error());
    return fail("Nothing was restored: " + copied.error());
  }
  // The new store is SQLite's own work from rows already checked; its rows
  // are counted again as it is on the disk.
  auto rebuilt = open_backup_file(part.path());
  if (!rebuilt) return fail("Nothing was restored: " + rebuilt.error());
  auto rebuilt_counts = count_rows(*rebuilt);
  if (!rebuilt_counts) return fail("Nothing was restored: " + rebuilt_counts.error());
  if (*rebuilt_counts != checked->counts || *copied != checked->counts) {
    return fail("Nothing was restored: the new store does not hold the backup's rows");
  }

  // SQLite attaches a file only outside a transaction.
  auto attached = Attached::attach(db, part.path(), kRestored);
  if (!attached) return fail("Nothing was restored: " + attached.error());
  {
    // The store's write lock, held from before the "before restore" backup
    // to the end: a write of another process made meanwhile waits for the
    // restore (or is told the store is busy), rather than going into
    // neither the backup nor the restored store.
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail("Nothing was restored: " + transaction.error());
    auto before = copy_store_locked(backups, Kind::before_restore, now, {});
    if (!before) return fail("Nothing was restored: " + before.error());
    // The copy is checked, flushed and named while the rows are replaced;
    // nothing is committed until it is safe on the disk.
    auto finishing = std::async(std::launch::async,
                                [&] { return finish_backup_locked(backups, *before, now, {}); });
    // The store's own journal makes the change all or nothing.
    auto replaced = replace_rows(db, kRestored);
    if (auto finished = finishing.get(); !finished) {
      return fail("Nothing was restored: " + finished.error());
    }
    if (!replaced) return fail("Nothing was restored: " + replaced.error());
    if (auto committed = transaction->commit(); !committed) {
      return fail("Nothing was restored: " + committed.error());
    }
  }
  return {};
}

Result<void> prune_backups(Folder& folder, std::int64_t now) {
  const std::lock_guard guard(folder.state().mutex);
  return prune_locked(folder, now);
}

void remove_leftovers(Folder& folder) {
  const std::lock_guard guard(folder.state().mutex);
  const fs::path& data_dir = folder.data_dir();
  std::error_code error;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(backup_folder(data_dir), error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& path = it->path();
    if (path.extension() == kPartSuffix && parse_backup_name(path.stem().string())) {
      leftovers.push_back(path);
    }
  }
  leftovers.push_back(backup_folder(data_dir) / kRestorePart);
  for (const fs::path& path : leftovers) fs::remove(path, error);
}

Result<std::optional<Entry>> start_of_day(Folder& folder, std::int64_t now,
                                          const std::stop_token& stop) {
  remove_leftovers(folder);
  return daily_backup_if_due(folder, now, stop);
}

void keep_daily_backups(Folder& folder, const std::function<std::int64_t()>& clock,
                        const std::function<bool(std::int64_t)>& wait,
                        const std::function<void(const std::string&)>& failed,
                        const std::stop_token& stop) {
  auto made = start_of_day(folder, clock(), stop);
  for (;;) {
    if (stop.stop_requested()) return;
    if (!made) failed(made.error());
    if (!wait(seconds_to_next_check(clock()))) return;
    made = daily_backup_if_due(folder, clock(), stop);
  }
}

Result<std::optional<Entry>> daily_backup_if_due(Folder& folder, std::int64_t now,
                                                 const std::stop_token& stop) {
  const fs::path& data_dir = folder.data_dir();
  bool due = false;
  {
    const std::lock_guard guard(folder.state().mutex);
    auto listed = backups_in(backup_folder(data_dir));
    if (!listed) return fail(listed.error());
    due = daily_due(names_of(*listed), now);
  }
  if (due) {
    auto db = sql::Connection::open_read_only((data_dir / kStoreFileName).string());
    if (!db) return fail(db.error());
    if (auto timeout = db->set_busy_timeout(kBusyTimeout); !timeout) return fail(timeout.error());
    auto empty = db->prepare(
        "SELECT NOT EXISTS (SELECT 1 FROM inventory) AND NOT EXISTS (SELECT 1 FROM stock_log)");
    if (!empty) return fail(empty.error());
    auto has_row = empty->step();
    if (!has_row) return fail(has_row.error());
    auto is_empty = empty->integer(0);
    if (!is_empty) return fail(is_empty.error());
    if (*is_empty == 0) {
      auto entry = make_backup(folder, Kind::daily, now, stop);
      if (!entry) return fail(entry.error());
      return std::optional<Entry>(std::move(*entry));
    }
  }
  if (auto pruned = prune_backups(folder, now); !pruned) return fail(pruned.error());
  return std::optional<Entry>();
}

}  // namespace corvantis::backups
