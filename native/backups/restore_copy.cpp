#include "backups/restore_copy.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/handle.hpp"
#include "store/known_tables.hpp"
#include "store/schema.hpp"
#include "store/store.hpp"

namespace corvantis::backups {

namespace {

using schema::ColumnKind;
using schema::KnownTable;
using RawStatement = Handle<sqlite3_stmt*, sqlite3_finalize>;

// Rows copied between looks at a stop request.
constexpr std::int64_t kRowsPerStopCheck = 4096;

Result<RawStatement> prepare(sql::Connection& db, const std::string& text) {
  RawStatement statement;
  if (sqlite3_prepare_v2(db.raw(), text.c_str(), -1, statement.out(), nullptr) != SQLITE_OK) {
    return fail(db.error_text());
  }
  return statement;
}

std::string quoted(const char* name) {
  return std::string("\"") + name + "\"";
}

// Whether db holds a table called name that rows can be read from: not a
// view, index or trigger of that name, nor a virtual table (whose rows
// come from code, not the file). Table names are compared as SQLite does,
// without case.
Result<bool> has_plain_table(sql::Connection& db, const char* name) {
  auto statement = prepare(db,
                           "SELECT type='table' AND rootpage>0 FROM main.sqlite_schema "
                           "WHERE name=?1 COLLATE NOCASE");
  if (!statement) return fail(statement.error());
  sqlite3_bind_text(statement->get(), 1, name, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(statement->get());
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) return fail(db.error_text());
  if (sqlite3_column_int(statement->get(), 0) == 0) return fail(kNotABackup);
  return true;
}

// The ids the program hands out and the page tells apart: from 1 (0 and
// below mean "a new item") to the largest whole number a double holds
// exactly. A store with a higher id or sequence could make no new row.
constexpr std::int64_t kLargestId = (std::int64_t{1} << 53) - 1;
bool is_usable_id(std::int64_t id) {
  return id >= 1 && id <= kLargestId;
}

const char* expected_text(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::key:
    case ColumnKind::integer:
      return "a whole number";
    case ColumnKind::number:
      return "a number";
    case ColumnKind::text:
      break;
  }
  return "text";
}

// What a value that does not fit its column holds, in words; nothing when
// it fits.
std::optional<std::string> misfit(sqlite3_stmt* row, int column, ColumnKind kind) {
  const int type = sqlite3_column_type(row, column);
  const char* found = nullptr;
  switch (type) {
    case SQLITE_NULL:
      if (kind != ColumnKind::key) return std::nullopt;
      found = "no value";
      break;
    case SQLITE_INTEGER:
      if (kind == ColumnKind::key && !is_usable_id(sqlite3_column_int64(row, column))) {
        return std::string("an id out of range");
      }
      if (kind != ColumnKind::text) return std::nullopt;
      found = "a number";
      break;
    case SQLITE_FLOAT:
      if (kind == ColumnKind::number) {
        if (std::isfinite(sqlite3_column_double(row, column))) return std::nullopt;
        return std::string("a number out of range");
      }
      found = kind == ColumnKind::text ? "a number" : "a number with a fraction";
      break;
    case SQLITE_TEXT:
      if (kind == ColumnKind::text) return std::nullopt;
      found = "text";
      break;
    default:
      found = "binary data";
      break;
  }
  return std::string(found) + " where " + expected_text(kind) + " belongs";
}

// Which of the table's columns db's table of that name has; none when one
// that every backup has is missing.
Result<std::optional<std::vector<bool>>> columns_present(sql::Connection& db,
                                                         const KnownTable& table) {
  auto statement = prepare(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name=?2 COLLATE NOCASE");
  if (!statement) return fail(statement.error());
  std::vector<bool> present;
  for (const schema::KnownColumn& column : table.columns) {
    sqlite3_reset(statement->get());
    sqlite3_bind_text(statement->get(), 1, table.name, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement->get(), 2, column.name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(statement->get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(db.error_text());
    if (rc == SQLITE_DONE && !column.added_later) return std::optional<std::vector<bool>>();
    present.push_back(rc == SQLITE_ROW);
  }
  return std::optional<std::vector<bool>>(std::move(present));
}

// Copies the rows of one known table; answers how many.
Result<std::int64_t> copy_table(sql::Connection& source, sql::Connection& target,
                                const KnownTable& table, const std::vector<bool>& present,
                                const std::stop_token& stop) {
  std::string columns;
  std::string selected;
  std::string parameters;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) {
      columns += ',';
      selected += ',';
      parameters += ',';
    }
    columns += quoted(table.columns[i].name);
    // A column the backup is too old to have comes in as NULL.
    selected += present[i] ? quoted(table.columns[i].name) : std::string("NULL");
    parameters += "?" + std::to_string(i + 1);
  }
  auto select = prepare(source, "SELECT " + selected + " FROM main." + quoted(table.name));
  if (!select) return fail(select.error());
  auto insert = prepare(target, "INSERT INTO main." + quoted(table.name) + " (" + columns +
                                    ") VALUES (" + parameters + ")");
  if (!insert) return fail(insert.error());

  std::int64_t row = 0;
  const auto where = [&] {
    return std::string(kDoesNotFit) + "table " + table.name + ", row " + std::to_string(row);
  };
  for (;;) {
    const int rc = sqlite3_step(select->get());
    if (rc == SQLITE_DONE) return row;
    if (rc != SQLITE_ROW) return fail(source.error_text());
    ++row;
    if (row % kRowsPerStopCheck == 0 && stop.stop_requested()) return fail("stopped");
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const int column = static_cast<int>(i);
      if (auto wrong = misfit(select->get(), column, table.columns[i].kind)) {
        return fail(where() + ", column " + table.columns[i].name + " holds " + *wrong);
      }
      // The value as it is: its text is converted to the store's encoding.
      sqlite3_bind_value(insert->get(), column + 1, sqlite3_column_value(select->get(), column));
    }
    const int written = sqlite3_step(insert->get());
    if (written != SQLITE_DONE) {
      // A key or a counted item found twice breaks the table's own rules.
      std::string why = target.error_text();
      sqlite3_reset(insert->get());
      return fail(where() + ": " + why);
    }
    sqlite3_reset(insert->get());
  }
}

// The next id SQLite hands out for each AUTOINCREMENT table is kept in
// sqlite_sequence; the backup's is carried over when it is higher than the
// rows themselves give, so ids of items deleted before the backup are not
// handed out again. Anything but a usable id there is ignored.
Result<void> copy_sequence(sql::Connection& source, sql::Connection& target,
                           const KnownTable& table) {
  auto has_sequence = has_plain_table(source, "sqlite_sequence");
  if (!has_sequence) return fail(has_sequence.error());
  if (!*has_sequence) return {};
  auto read = prepare(source, "SELECT seq FROM main.sqlite_sequence WHERE name=?1 COLLATE NOCASE");
  if (!read) return fail(read.error());
  sqlite3_bind_text(read->get(), 1, table.name, -1, SQLITE_STATIC);
  std::optional<std::int64_t> highest;
  for (int rc; (rc = sqlite3_step(read->get())) != SQLITE_DONE;) {
    if (rc != SQLITE_ROW) return fail(source.error_text());
    if (sqlite3_column_type(read->get(), 0) != SQLITE_INTEGER) continue;
    const std::int64_t seq = sqlite3_column_int64(read->get(), 0);
    if (!is_usable_id(seq)) continue;
    if (!highest || seq > *highest) highest = seq;
  }
  if (!highest) return {};
  auto write = prepare(target,
                       "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 "
                       "WHERE EXISTS (SELECT 1 FROM sqlite_schema WHERE type='table' AND "
                       "name=?1 AND sql LIKE '%AUTOINCREMENT%') "
                       "AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name=?1)");
  if (!write) return fail(write.error());
  sqlite3_bind_text(write->get(), 1, table.name, -1, SQLITE_STATIC);
  sqlite3_bind_int64(write->get(), 2, *highest);
  if (sqlite3_step(write->get()) != SQLITE_DONE) return fail(target.error_text());
  auto raise = prepare(target, "UPDATE sqlite_sequence SET seq=max(seq, ?2) WHERE name=?1");
  if (!raise) return fail(raise.error());
  sqlite3_bind_text(raise->get(), 1, table.name, -1, SQLITE_STATIC);
  sqlite3_bind_int64(raise->get(), 2, *highest);
  if (sqlite3_step(raise->get()) != SQLITE_DONE) return fail(target.error_text());
  return {};
}

}  // namespace

Result<Counts> copy_known_rows(sql::Connection& source, const std::filesystem::path& target_path,
                               const std::stop_token& stop) {
  auto target = sql::Connection::open(target_path.string());
  if (!target) return fail(target.error());
  // The file is not the store until it is checked and copied in, so it
  // needs no journal and no syncs of its own. It is made new: UTF-8, the
  // default page size, the rollback journal in its header.
  if (auto fast = target->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"); !fast) {
    return fail(fast.error());
  }
  auto transaction = sql::Transaction::begin(*target);
  if (!transaction) return fail(transaction.error());
  if (auto tables = create_tables(*target); !tables) return fail(tables.error());
  // The movements' kept sums are made once from the copied movements.
  if (auto dropped = target->exec(schema::kDropMovementTotals); !dropped) {
    return fail(dropped.error());
  }

  Counts counts;
  for (const KnownTable& table : schema::kKnownTables) {
    auto present = has_plain_table(source, table.name);
    if (!present) return fail(present.error());
    if (!*present) {
      if (table.in_every_backup) return fail(kNotABackup);
      continue;
    }
    auto columns = columns_present(source, table);
    if (!columns) return fail(columns.error());
    if (!*columns) return fail(kNotABackup);
    auto rows = copy_table(source, *target, table, **columns, stop);
    if (!rows) return fail(rows.error());
    if (std::string_view(table.name) == "inventory") counts.items = *rows;
    if (std::string_view(table.name) == "stock_log") counts.movements = *rows;
    if (auto sequence = copy_sequence(source, *target, table); !sequence) {
      return fail(sequence.error());
    }
  }
  if (auto totals = target->exec(schema::kMakeMovementTotals); !totals) {
    return fail(totals.error());
  }
  // A backup without the business row gets it back, as a store does at start.
  if (auto seeded = target->exec(schema::kSeedBusiness); !seeded) return fail(seeded.error());
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  return counts;
}

}  // namespace corvantis::backups
