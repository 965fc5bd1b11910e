#include "backups/backup_check.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "store/known_tables.hpp"

namespace corvantis::backups {

namespace {

Result<std::vector<std::string>> column_names(sql::Connection& db, const char* table) {
  auto statement = db.prepare("SELECT name FROM pragma_table_info(?1)");
  if (!statement) return fail(statement.error());
  statement->bind(1, std::string_view(table));
  std::vector<std::string> names;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) return names;
    auto name = statement->optional_text(0);
    if (!name) return fail(name.error());
    names.emplace_back(name->value_or(""));
  }
}

Result<std::int64_t> single_integer(sql::Connection& db, const char* query) {
  auto statement = db.prepare(query);
  if (!statement) return fail(statement.error());
  auto has_row = statement->step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return fail("Query returned no rows");
  return statement->integer(0);
}

// SQLite's answer to a file it cannot read as a database, in the user's terms.
std::string unreadable(sql::Connection& db, const std::string& text) {
  switch (sqlite3_errcode(db.raw()) & 0xFF) {
    case SQLITE_NOTADB:
      return kNotABackup;
    case SQLITE_CORRUPT:
      return kDamagedBackup;
    default:
      return text;
  }
}

// Every known table the backup must hold, with every column the program
// uses. Nothing else of the file matters: a restore reads these and no more.
Result<void> check_schema(sql::Connection& db) {
  for (const schema::KnownTable& table : schema::kKnownTables) {
    auto present = column_names(db, table.name);
    if (!present) return fail(unreadable(db, present.error()));
    if (present->empty()) {
      if (table.in_every_backup) return fail(kNotABackup);
      continue;
    }
    for (const schema::KnownColumn& column : table.columns) {
      // A column added later is simply missing from older backups.
      if (column.added_later) continue;
      if (std::find(present->begin(), present->end(), column.name) == present->end()) {
        return fail(kNotABackup);
      }
    }
  }
  return {};
}

Result<void> check_integrity(sql::Connection& db) {
  auto statement = db.prepare("PRAGMA integrity_check");
  if (!statement) return fail(unreadable(db, statement.error()));
  auto has_row = statement->step();
  if (!has_row) return fail(unreadable(db, has_row.error()));
  if (!*has_row) return fail(kDamagedBackup);
  auto answer = statement->optional_text(0);
  if (!answer || *answer != std::optional<std::string_view>("ok")) return fail(kDamagedBackup);
  return {};
}

}  // namespace

Result<std::string> backup_file_uri(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return fail(error.message());
  std::string uri = "file:";
  for (const char c : absolute.string()) {
    // The characters a URI's path gives a meaning, escaped.
    if (c == '%' || c == '?' || c == '#') {
      constexpr char kHex[] = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

Result<sql::Connection> open_backup_file(const std::filesystem::path& path) {
  auto uri = backup_file_uri(path);
  if (!uri) return fail(uri.error());
  return sql::Connection::open_read_only(*uri);
}

Result<Counts> count_rows(sql::Connection& db) {
  auto items = single_integer(db, "SELECT count(*) FROM inventory");
  if (!items) return fail(items.error());
  auto movements = single_integer(db, "SELECT count(*) FROM stock_log");
  if (!movements) return fail(movements.error());
  return Counts{*items, *movements};
}

Result<CheckedBackup> open_checked(const std::filesystem::path& path, FileOrigin origin,
                                   const std::stop_token& stop) {
  // Only a plain file is opened: SQLite would wait forever on a FIFO.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return fail("Cannot read this file: " + error.message());
  if (!std::filesystem::is_regular_file(status)) return fail(kNotABackup);
  auto db = open_backup_file(path);
  if (!db) return fail("Cannot read this file: " + db.error());
  if (origin == FileOrigin::own) {
    if (auto mapped = db->exec(kMapWholeFile); !mapped) {
      return fail(unreadable(*db, mapped.error()));
    }
  }
  Result<Counts> counts;
  {
    // Called on the thread that requests the stop, while the connection is open.
    const std::stop_callback interrupt(stop, [raw = db->raw()] { sqlite3_interrupt(raw); });
    // Ended by closing the connection, see CheckedBackup.
    if (auto begun = db->exec("BEGIN DEFERRED"); !begun) return fail(begun.error());
    if (auto schema = check_schema(*db); !schema) return fail(schema.error());
    if (auto integrity = check_integrity(*db); !integrity) return fail(integrity.error());
    counts = count_rows(*db);
    if (!counts) return fail(unreadable(*db, counts.error()));
  }
  return CheckedBackup{std::move(*db), *counts};
}

}  // namespace corvantis::backups
