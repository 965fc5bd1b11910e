#include "backups/backup_check.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "store/schema.hpp"

namespace corvantis::backups {

namespace {

constexpr const char* kTables[] = {"inventory", "stock_log", "business"};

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

// The columns each table has when the program makes it, read from the
// program's own schema in a scratch database so the two never disagree.
const std::vector<std::vector<std::string>>& expected_columns() {
  static const std::vector<std::vector<std::string>> columns = [] {
    std::vector<std::vector<std::string>> all;
    auto scratch = sql::Connection::open(":memory:");
    if (scratch && scratch->exec(schema::kTables)) {
      for (const char* table : kTables)
        all.push_back(column_names(*scratch, table).value_or(std::vector<std::string>{}));
    }
    return all;
  }();
  return columns;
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

Result<void> check_schema(sql::Connection& db) {
  auto other =
      single_integer(db, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger','view')");
  if (!other) return fail(unreadable(db, other.error()));
  if (*other != 0) return fail(kNotABackup);
  const auto& expected = expected_columns();
  if (expected.size() != std::size(kTables)) return fail("cannot read the program's own tables");
  for (std::size_t t = 0; t < expected.size(); ++t) {
    auto present = column_names(db, kTables[t]);
    if (!present) return fail(unreadable(db, present.error()));
    for (const std::string& column : expected[t]) {
      if (std::find(present->begin(), present->end(), column) == present->end()) {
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
  auto db = sql::Connection::open_read_only(path.string());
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
