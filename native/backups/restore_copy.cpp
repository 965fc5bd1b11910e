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

// The name the backup is attached by to the store a restore builds.
constexpr const char* kBackup = "backup";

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

std::string sql_text(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// An SQL expression of value (a column of the backup) that is NULL when the
// value fits a column of the given kind and otherwise says, in words, what
// it holds instead. The one statement of what each kind takes: the bulk
// copy keeps the rows where it is NULL for every column, the row by row copy
// names the first column where it is not.
std::string misfit_sql(const std::string& value, ColumnKind kind) {
  const std::string belongs = std::string(" where ") + expected_text(kind) + " belongs";
  const auto found = [&](const char* what) { return sql_text(what + belongs); };
  std::string sql = "CASE typeof(" + value + ")";
  switch (kind) {
    case ColumnKind::key:
      sql += " WHEN 'integer' THEN CASE WHEN " + value + " BETWEEN 1 AND " +
             std::to_string(kLargestId) + " THEN NULL ELSE 'an id out of range' END";
      sql += " WHEN 'null' THEN " + found("no value");
      sql += " WHEN 'real' THEN " + found("a number with a fraction");
      sql += " WHEN 'text' THEN " + found("text");
      break;
    case ColumnKind::integer:
      sql += " WHEN 'integer' THEN NULL WHEN 'null' THEN NULL";
      sql += " WHEN 'real' THEN " + found("a number with a fraction");
      sql += " WHEN 'text' THEN " + found("text");
      break;
    case ColumnKind::number:
      // SQLite keeps infinities as they are (and NaN as NULL).
      sql += " WHEN 'integer' THEN NULL WHEN 'null' THEN NULL";
      sql += " WHEN 'real' THEN CASE WHEN abs(" + value +
             ") <= 1.7976931348623157e308 THEN NULL ELSE 'a number out of range' END";
      sql += " WHEN 'text' THEN " + found("text");
      break;
    case ColumnKind::text:
      sql += " WHEN 'text' THEN NULL WHEN 'null' THEN NULL";
      sql += " WHEN 'integer' THEN " + found("a number");
      sql += " WHEN 'real' THEN " + found("a number");
      break;
  }
  return sql + " ELSE " + found("binary data") + " END";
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

// The table's columns as the backup gives them, in the order of the
// program's own: a column the backup is too old to have comes in as NULL.
std::string selected_columns(const KnownTable& table, const std::vector<bool>& present) {
  std::string selected;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) selected += ',';
    selected += present[i] ? quoted(table.columns[i].name) : std::string("NULL");
  }
  return selected;
}

std::string column_list(const KnownTable& table) {
  std::string columns;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) columns += ',';
    columns += quoted(table.columns[i].name);
  }
  return columns;
}

// The misfit of each column (misfit_sql), comma separated, and whether a
// row fits (every one of them NULL).
// A value of the right kind that breaks the rule the commands keep the
// column to (value_rules.hpp) is refused with the commands' own words.
std::vector<std::string> misfits(const KnownTable& table, const std::vector<bool>& present) {
  std::vector<std::string> each;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const schema::KnownColumn& column = table.columns[i];
    const std::string value = present[i] ? quoted(column.name) : "NULL";
    std::string misfit = misfit_sql(value, column.kind);
    const auto refused_unless = [&](const std::string& condition, const char* refusal) {
      misfit = "coalesce(" + misfit + ", CASE WHEN " + condition + " THEN NULL ELSE " +
               sql_text(std::string("a value the program refuses: ") + refusal) + " END)";
    };
    if (column.rule != nullptr) refused_unless(column.rule->sql(value), column.rule->refusal);
    // A rule over several columns is checked once the row's columns are all
    // there (a table with such rules has had its columns from the start).
    for (const schema::KnownRowRule& row_rule : table.row_rules) {
      if (present[i] && std::string_view(row_rule.column) == column.name) {
        refused_unless(row_rule.rule->sql(row_rule.columns), row_rule.rule->refusal);
      }
    }
    each.push_back(std::move(misfit));
  }
  return each;
}

// Copies the rows of one known table from source into target row by row;
// answers how many. The first value that does not fit, and the first row
// that breaks a rule of the table, fail it with a text naming the row.
Result<std::int64_t> copy_table(sql::Connection& source, sql::Connection& target,
                                const KnownTable& table, const std::vector<bool>& present,
                                const std::stop_token& stop) {
  const int width = static_cast<int>(table.columns.size());
  std::string selected = selected_columns(table, present);
  std::string parameters;
  for (int i = 0; i < width; ++i) {
    if (i > 0) parameters += ',';
    parameters += "?" + std::to_string(i + 1);
  }
  for (const std::string& misfit : misfits(table, present)) selected += "," + misfit;
  auto select = prepare(source, "SELECT " + selected + " FROM main." + quoted(table.name));
  if (!select) return fail(select.error());
  auto insert = prepare(target, "INSERT INTO main." + quoted(table.name) + " (" +
                                    column_list(table) + ") VALUES (" + parameters + ")");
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
    for (int i = 0; i < width; ++i) {
      if (sqlite3_column_type(select->get(), width + i) != SQLITE_NULL) {
        const auto* wrong =
            reinterpret_cast<const char*>(sqlite3_column_text(select->get(), width + i));
        return fail(where() + ", column " + table.columns[static_cast<std::size_t>(i)].name +
                    " holds " + wrong);
      }
      // The value as it is: its text is converted to the store's encoding.
      sqlite3_bind_value(insert->get(), i + 1, sqlite3_column_value(select->get(), i));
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

Result<std::int64_t> single_integer(sql::Connection& db, const std::string& query) {
  auto statement = prepare(db, query);
  if (!statement) return fail(statement.error());
  if (sqlite3_step(statement->get()) != SQLITE_ROW) return fail(db.error_text());
  return sqlite3_column_int64(statement->get(), 0);
}

// Copies the rows of one known table from the backup attached to target as
// kBackup with one INSERT … SELECT of the rows that fit; answers how many,
// or no value when some row was left out or broke a rule of the table (the
// table is then left empty, for copy_table to name the row).
Result<std::optional<std::int64_t>> copy_table_at_once(sql::Connection& target,
                                                       const KnownTable& table,
                                                       const std::vector<bool>& present) {
  std::string fits;
  for (const std::string& misfit : misfits(table, present)) {
    fits += (fits.empty() ? "" : " AND ") + ("(" + misfit + ") IS NULL");
  }
  const std::string from = std::string(" FROM ") + kBackup + "." + quoted(table.name);
  const std::string insert = "INSERT INTO main." + quoted(table.name) + " (" + column_list(table) +
                             ") SELECT " + selected_columns(table, present) + from + " WHERE " +
                             fits;
  if (auto inserted = target.exec(insert.c_str()); !inserted) {
    if ((sqlite3_errcode(target.raw()) & 0xFF) != SQLITE_CONSTRAINT) return fail(inserted.error());
  } else {
    const std::int64_t copied = sqlite3_changes64(target.raw());
    auto rows = single_integer(target, "SELECT count(*)" + from);
    if (!rows) return fail(rows.error());
    if (*rows == copied) return std::optional<std::int64_t>(copied);
  }
  // Without a journal a failed statement may leave the rows it wrote.
  if (auto emptied = target.exec(("DELETE FROM main." + quoted(table.name)).c_str()); !emptied) {
    return fail(emptied.error());
  }
  return std::optional<std::int64_t>();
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

// The indexes of the program's own tables, made once after the rows are in
// (by create_tables again) rather than kept row by row.
Result<void> drop_indexes(sql::Connection& db) {
  std::vector<std::string> names;
  {
    auto list =
        prepare(db, "SELECT name FROM main.sqlite_schema WHERE type='index' AND sql IS NOT NULL");
    if (!list) return fail(list.error());
    for (int rc; (rc = sqlite3_step(list->get())) != SQLITE_DONE;) {
      if (rc != SQLITE_ROW) return fail(db.error_text());
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list->get(), 0)));
    }
  }
  for (const std::string& name : names) {
    if (auto dropped = db.exec(("DROP INDEX main." + quoted(name.c_str())).c_str()); !dropped) {
      return fail(dropped.error());
    }
  }
  return {};
}

Result<bool> is_utf8(sql::Connection& db) {
  auto encoding = prepare(db, "PRAGMA main.encoding");
  if (!encoding) return fail(encoding.error());
  if (sqlite3_step(encoding->get()) != SQLITE_ROW) return fail(db.error_text());
  return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(encoding->get(), 0))) ==
         "UTF-8";
}

}  // namespace

Result<Counts> copy_known_rows(sql::Connection& source, const std::filesystem::path& source_path,
                               FileOrigin origin, const std::filesystem::path& target_path,
                               const std::stop_token& stop) {
  auto target = sql::Connection::open(target_path.string());
  if (!target) return fail(target.error());
  // The backup's schema is read as data, never run: no function of it with
  // side effects, whatever its views or column defaults name.
  sqlite3_db_config(target->raw(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(target->raw(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Called on the thread that requests the stop, while the connection is open.
  const std::stop_callback interrupt(stop, [raw = target->raw()] { sqlite3_interrupt(raw); });
  // The file is not the store until it is checked and copied in, so it
  // needs no journal and no syncs of its own. It is made new: UTF-8, the
  // default page size, the rollback journal in its header.
  if (auto fast = target->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"); !fast) {
    return fail(fast.error());
  }
  // SQLite attaches only a file of the store's text encoding.
  auto at_once = is_utf8(source);
  if (!at_once) return fail(at_once.error());
  if (*at_once) {
    auto uri = backup_file_uri(source_path);
    if (!uri) return fail(uri.error());
    auto attach = target->prepare(std::string("ATTACH ?1 AS ") + kBackup);
    if (!attach) return fail(attach.error());
    if (auto attached = attach->bind(1, std::string_view(*uri)).run(); !attached) {
      return fail(attached.error());
    }
    if (origin == FileOrigin::own) {
      if (auto mapped =
              target->exec((std::string("PRAGMA ") + kBackup + ".mmap_size=1099511627776").c_str());
          !mapped) {
        return fail(mapped.error());
      }
    }
  }
  auto transaction = sql::Transaction::begin(*target);
  if (!transaction) return fail(transaction.error());
  if (auto tables = create_tables(*target); !tables) return fail(tables.error());
  // The movements' kept sums and the indexes are made once from the copied rows.
  if (auto dropped = target->exec(schema::kDropMovementTotals); !dropped) {
    return fail(dropped.error());
  }
  if (auto dropped = drop_indexes(*target); !dropped) return fail(dropped.error());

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
    std::optional<std::int64_t> rows;
    if (*at_once) {
      auto copied = copy_table_at_once(*target, table, **columns);
      if (!copied) return fail(stop.stop_requested() ? "stopped" : copied.error());
      rows = *copied;
    }
    if (!rows) {
      auto copied = copy_table(source, *target, table, **columns, stop);
      if (!copied) return fail(copied.error());
      rows = *copied;
    }
    if (std::string_view(table.name) == "inventory") counts.items = *rows;
    if (std::string_view(table.name) == "stock_log") counts.movements = *rows;
    if (auto sequence = copy_sequence(source, *target, table); !sequence) {
      return fail(sequence.error());
    }
  }
  // An INSERT … SELECT into an AUTOINCREMENT table notes its sequence even
  // when it copied no row; a table that never had a row has none.
  if (auto unused = target->exec("DELETE FROM main.sqlite_sequence WHERE seq = 0"); !unused) {
    return fail(unused.error());
  }
  // The indexes and the movements' kept sums, made again.
  if (auto made = create_tables(*target); !made) return fail(made.error());
  // A backup without the business row gets it back, as a store does at start.
  if (auto seeded = target->exec(schema::kSeedBusiness); !seeded) return fail(seeded.error());
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  return counts;
}

namespace {

// The movements' kept sums come over from the new store, which made them
// from the same movements by the same statements (create_tables): the table
// with its rows, then the triggers that keep it, each made by the new
// store's own text of it (the triggers are the only ones the store has).
Result<void> copy_movement_totals(sql::Connection& db, const char* attached) {
  const std::string schema_of = std::string(attached) + ".sqlite_schema";
  std::vector<std::string> made;
  {
    auto statements =
        prepare(db, "SELECT sql FROM " + schema_of +
                        " WHERE (type='table' AND name='movement_total') OR type='trigger' "
                        "ORDER BY type='trigger'");
    if (!statements) return fail(statements.error());
    for (int rc; (rc = sqlite3_step(statements->get())) != SQLITE_DONE;) {
      if (rc != SQLITE_ROW) return fail(db.error_text());
      made.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statements->get(), 0)));
    }
  }
  if (made.size() < 2) return fail("the new store lacks the movements' kept sums");
  if (auto table = db.exec(made.front().c_str()); !table) return fail(table.error());
  const std::string rows =
      std::string("INSERT INTO main.movement_total SELECT * FROM ") + attached + ".movement_total";
  if (auto copied = db.exec(rows.c_str()); !copied) return fail(copied.error());
  for (std::size_t i = 1; i < made.size(); ++i) {
    if (auto trigger = db.exec(made[i].c_str()); !trigger) return fail(trigger.error());
  }
  return {};
}

}  // namespace

Result<void> replace_rows(sql::Connection& db, const char* attached) {
  // The store's own bookkeeping of movements would take every copied
  // movement for a new one; it is made again once the rows are in.
  if (auto dropped = db.exec(schema::kDropCorrectionTriggers); !dropped) {
    return fail(dropped.error());
  }
  if (auto dropped = db.exec(schema::kDropMovementTotals); !dropped) return fail(dropped.error());
  // Both stores have the same tables, made by the same statements, so each
  // table is copied as it is (SQLite copies such a table's records and index
  // entries without taking them apart).
  for (const KnownTable& table : schema::kKnownTables) {
    const std::string name = quoted(table.name);
    const std::string copy = "DELETE FROM main." + name + "; INSERT INTO main." + name +
                             " SELECT * FROM " + attached + "." + name;
    if (auto copied = db.exec(copy.c_str()); !copied) return fail(copied.error());
  }
  const std::string sequence = std::string(
                                   "DELETE FROM main.sqlite_sequence; "
                                   "INSERT INTO main.sqlite_sequence SELECT * FROM ") +
                               attached + ".sqlite_sequence";
  if (auto copied = db.exec(sequence.c_str()); !copied) return fail(copied.error());
  if (auto totals = copy_movement_totals(db, attached); !totals) return fail(totals.error());
  return db.exec(schema::kCorrectionTriggers);
}

}  // namespace corvantis::backups
