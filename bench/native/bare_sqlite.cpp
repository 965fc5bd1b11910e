/*
 * Runs the SQL of the benchmarked commands straight through the SQLite C API, to give the time
 * they are measured against. Statements are prepared into owning pointers, so each early return
 * finalizes them. The two writing functions prepare before they open a transaction, step the same
 * few statements once per line, and roll back on a failed step or commit. They use the connection
 * as they find it, so the caller must hold it for the whole call and have no transaction open.
 */
#include "bare_sqlite.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace corvantis::bench {

namespace {

// Asks for the value in the storage class it already has, so SQLite converts nothing.
// DoNotOptimize keeps the compiler from dropping reads whose results go unused. A NULL or a blob
// falls to the default and is not fetched.
void read_column(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      benchmark::DoNotOptimize(sqlite3_column_int64(stmt, column));
      break;
    case SQLITE_FLOAT:
      benchmark::DoNotOptimize(sqlite3_column_double(stmt, column));
      break;
    case SQLITE_TEXT:
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, column));
      benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, column));
      break;
    default:
      break;
  }
}

double number_or_zero(sqlite3_stmt* stmt, int column) {
  return sqlite3_column_type(stmt, column) == SQLITE_NULL ? 0.0
                                                          : sqlite3_column_double(stmt, column);
}

}  // namespace

Result<StatementPtr> prepare(sqlite3* db, const char* text) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, text, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(sqlite3_errmsg(db));
  }
  return StatementPtr(stmt);
}

Result<std::size_t> read_every_row(sqlite3* db, const char* text,
                                   std::optional<std::int64_t> param) {
  auto stmt = prepare(db, text);
  if (!stmt) return fail(stmt.error());
  // SQLite numbers parameters from 1 but result columns from 0, as the loop below does.
  if (param) sqlite3_bind_int64(stmt->get(), 1, *param);
  const int columns = sqlite3_column_count(stmt->get());
  std::size_t rows = 0;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    for (int column = 0; column < columns; ++column) read_column(stmt->get(), column);
    ++rows;
  }
  // The loop ends on whatever is not a row, so a read broken off by an error is told apart here
  // from one that reached the end.
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  return rows;
}

Result<std::size_t> receive_bare(sqlite3* db, const std::vector<ReceiveLine>& lines,
                                 const std::string& reason) {
  // Prepared ahead of BEGIN, so a statement that does not compile returns with no transaction to
  // undo.
  auto select = prepare(db, "SELECT quantity, unit_cost FROM inventory WHERE id=?1");
  auto update = prepare(db,
                        "UPDATE inventory SET quantity = quantity + ?1, unit_cost = ?2, "
                        "updated_at=datetime('now') WHERE id=?3");
  auto insert = prepare(db, "INSERT INTO stock_log (item_id,change,reason) VALUES (?1,?2,?3)");
  if (!select) return fail(select.error());
  if (!update) return fail(update.error());
  if (!insert) return fail(insert.error());

  if (sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(sqlite3_errmsg(db));
  }
  auto abandon = [db]() -> Result<std::size_t> {
    // The message is copied before the ROLLBACK, which replaces the connection's last error with
    // its own outcome.
    std::string error = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(std::move(error));
  };

  std::size_t booked = 0;
  for (const ReceiveLine& line : lines) {
    // Written as !(qty > 0) rather than qty <= 0 so that a NaN, for which both comparisons are
    // false, is skipped too.
    if (line.id <= 0 || !(line.qty > 0)) continue;
    sqlite3_stmt* read = select->get();
    sqlite3_bind_int64(read, 1, line.id);
    const int rc = sqlite3_step(read);
    // No row means no item with that id: the line is passed over and not counted as booked.
    if (rc == SQLITE_DONE) {
      sqlite3_reset(read);
      continue;
    }
    if (rc != SQLITE_ROW) return abandon();
    const double quantity = number_or_zero(read, 0);
    double cost = number_or_zero(read, 1);
    sqlite3_reset(read);

    // The new cost is the average weighted by quantity, to four decimals: 2 on hand at 1.00 and 1
    // received at 2.00 give 4 / 3, kept as 1.3333. If negative stock leaves the total at 0 or
    // below, as -5 plus 5 does, the delivered cost is taken as it is, which also avoids dividing
    // by zero. A line with no cost, or a negative one, keeps the old cost. An item on two lines is
    // averaged twice, the second time from the first result.
    if (line.cost && *line.cost >= 0) {
      const double total = line.qty + quantity;
      cost = total > 0
                 ? std::round((*line.cost * line.qty + cost * quantity) / total * 10000) / 10000
                 : *line.cost;
    }

    sqlite3_stmt* write = update->get();
    sqlite3_bind_double(write, 1, line.qty);
    sqlite3_bind_double(write, 2, cost);
    sqlite3_bind_int64(write, 3, line.id);
    if (sqlite3_step(write) != SQLITE_DONE) return abandon();
    sqlite3_reset(write);

    sqlite3_stmt* log = insert->get();
    sqlite3_bind_int64(log, 1, line.id);
    sqlite3_bind_double(log, 2, line.qty);
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so reason must stay unchanged
    // until the statement is done with it.
    sqlite3_bind_text64(log, 3, reason.data(), reason.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (sqlite3_step(log) != SQLITE_DONE) return abandon();
    sqlite3_reset(log);
    ++booked;
  }

  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return abandon();
  return booked;
}

Result<std::size_t> apply_count_bare(sqlite3* db, const std::string& reason) {
  // The LEFT JOIN keeps draft lines whose item is gone from inventory; the third column is 0 for
  // them and the loop skips them.
  auto select = prepare(db,
                        "SELECT l.item_id, l.counted, i.id IS NOT NULL, i.quantity FROM "
                        "count_draft_line l LEFT JOIN inventory i ON i.id = l.item_id ORDER BY "
                        "l.seq");
  auto update =
      prepare(db, "UPDATE inventory SET quantity=?1, updated_at=datetime('now') WHERE id=?2");
  auto insert = prepare(db, "INSERT INTO stock_log (item_id,change,reason) VALUES (?1,?2,?3)");
  if (!select) return fail(select.error());
  if (!update) return fail(update.error());
  if (!insert) return fail(insert.error());

  if (sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(sqlite3_errmsg(db));
  }
  auto abandon = [db]() -> Result<std::size_t> {
    std::string error = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(std::move(error));
  };

  struct Line {
    std::int64_t id;
    double counted;
    double on_hand;
  };
  // Differing lines are gathered first and written afterwards, so the SELECT is not being stepped
  // while the inventory it reads changes.
  std::vector<Line> differing;
  int rc;
  while ((rc = sqlite3_step(select->get())) == SQLITE_ROW) {
    sqlite3_stmt* row = select->get();
    if (sqlite3_column_int64(row, 2) == 0) continue;
    const Line line{sqlite3_column_int64(row, 0), number_or_zero(row, 1), number_or_zero(row, 3)};
    // Both sides have NULL turned into 0, so a count of 0 on an item with no quantity books
    // nothing.
    if (line.counted != line.on_hand) differing.push_back(line);
  }
  if (rc != SQLITE_DONE) return abandon();

  for (const Line& line : differing) {
    sqlite3_stmt* write = update->get();
    sqlite3_bind_double(write, 1, line.counted);
    sqlite3_bind_int64(write, 2, line.id);
    if (sqlite3_step(write) != SQLITE_DONE) return abandon();
    sqlite3_reset(write);

    sqlite3_stmt* log = insert->get();
    sqlite3_bind_int64(log, 1, line.id);
    // The stock is set to the count, while the log gets the difference: 8 counted with 10 on hand
    // logs -2.
    sqlite3_bind_double(log, 2, line.counted - line.on_hand);
    sqlite3_bind_text64(log, 3, reason.data(), reason.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (sqlite3_step(log) != SQLITE_DONE) return abandon();
    sqlite3_reset(log);
  }
  // sqlite3_exec stops at the first statement that fails, so COMMIT is not reached unless both
  // deletes worked. The rollback then restores the draft along with the stock.
  if (sqlite3_exec(db, "DELETE FROM count_draft_line; DELETE FROM count_draft; COMMIT", nullptr,
                   nullptr, nullptr) != SQLITE_OK) {
    return abandon();
  }
  return differing.size();
}

}  // namespace corvantis::bench
