#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>

#include "base/result.hpp"
#include "language/tr_noop.hpp"
#include "store/sql.hpp"

// Whether a file is a sound copy of an inventory store, checked before a
// new backup counts and before anything is restored from one.
namespace corvantis::backups {

inline constexpr const char* kNotABackup = tr_noop("This file is not an inventory backup");
inline constexpr const char* kDamagedBackup = tr_noop("This backup is damaged and cannot be used");

struct Counts {
  std::int64_t items = 0;
  std::int64_t movements = 0;
  bool operator==(const Counts&) const = default;
};

// The number of items and of movements in db as it stands.
Result<Counts> count_rows(sql::Connection& db);

// A backup file opened read-only and found sound. The connection stays
// inside the read transaction the check ran in, so the file is used in the
// state that was checked; closing the connection ends it.
struct CheckedBackup {
  sql::Connection connection;
  Counts counts;
};

// Whose file is checked. The program's own files are read through a memory
// map, which is quicker; a file from elsewhere (a USB stick that may go
// away) is read with plain reads, so losing it mid-read is an error rather
// than a crash.
enum class FileOrigin { own, outside };

// Maps the whole file (SQLite maps no more than the file holds).
inline constexpr const char* kMapWholeFile = "PRAGMA mmap_size=1099511627776";

// Opens a backup file read-only as a file nothing changes while it is read:
// no locks, and a file in write-ahead-log mode is read without -wal and -shm
// files made beside it. The path goes to SQLite as a "file:" URI with
// immutable=1, which Debian's SQLite (built with URIs on) takes.
Result<sql::Connection> open_backup_file(const std::filesystem::path& path);

// The "file:" URI open_backup_file opens path by, for an ATTACH of the file
// to another connection in the same way.
Result<std::string> backup_file_uri(const std::filesystem::path& path);

// Opens path read-only and checks it: an SQLite file whose integrity_check
// answers "ok", holding the known tables (store/known_tables.hpp) with every
// column the program uses; a table added after the file was made may be
// missing. Whatever else the file holds is never read (see restore_copy.hpp).
// Fails with kNotABackup, kDamagedBackup, or the reason it cannot be read.
// A stop request interrupts the check, which then fails.
Result<CheckedBackup> open_checked(const std::filesystem::path& path, FileOrigin origin,
                                   const std::stop_token& stop = {});

}  // namespace corvantis::backups
