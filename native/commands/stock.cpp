#include "base/json_writer.hpp"
#include "base/number_range.hpp"
#include "base/text.hpp"
#include "commands/item_commands.hpp"
#include "store/receipt.hpp"
#include "store/row_reader.hpp"
#include "store/stock_log.hpp"
#include "store/value_rules.hpp"

namespace corvantis::commands {

// The quantity change and its movement are written together: a failed
// adjustment leaves neither behind.
Result<std::string> adjust_stock(Store& store, std::int64_t id, double change,
                                 const std::string& reason, std::optional<double> price) {
  if (id <= 0 || change == 0) return fail("nothing to change");
  if (price && !schema::kSalePrice.allows(*price)) return fail(schema::kSalePrice.refusal);
  const std::string stored_reason =
      !is_blank(reason) ? reason : (change > 0 ? "Stock in" : "Stock out");
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    // The item and the range are checked before anything is written.
    auto select = db.prepare("SELECT quantity, unit_cost FROM inventory WHERE id=?1");
    if (!select) return fail(select.error());
    auto has_row = select->bind(1, id).step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) return fail(kNoSuchItem);
    RowReader current(*select);
    const double quantity = current.number(0) + change;
    const double cost = current.number(1);
    if (!current.ok()) return fail(current.error());
    if (auto range = check_stock_numbers(quantity, cost); !range) return fail(range.error());
    select->reset();

    auto update =
        db.prepare("UPDATE inventory SET quantity = ?1, updated_at=datetime('now') WHERE id=?2");
    if (!update) return fail(update.error());
    if (auto done = update->bind(1, quantity).bind(2, id).run(); !done) return fail(done.error());
    auto insert = db.prepare(kInsertMovement);
    if (!insert) return fail(insert.error());
    insert->bind(1, id).bind(2, change).bind(3, stored_reason);
    if (auto done = insert->run(); !done) return fail(done.error());
    if (price) {
      auto priced = db.prepare(kSetMovementPrice);
      if (!priced) return fail(priced.error());
      if (auto done = priced->bind(1, *price).bind(2, db.last_insert_rowid()).run(); !done) {
        return fail(done.error());
      }
    }
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return json_number(quantity);
  });
}

Result<std::string> receive_stock(Store& store, const std::vector<ReceiveLine>& lines,
                                  const std::string& reference) {
  if (lines.empty()) return fail("nothing to receive");
  const std::string reason = reason_with_reference("Received", reference);
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    // A line whose item has been deleted meanwhile is passed over.
    auto booked = book_receipt(db, lines, reason, MissingItem::skip);
    if (!booked) return fail(booked.error());
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return std::to_string(booked->size());
  });
}

Result<std::string> get_log(Store& store, std::int64_t id) {
  return store.locked([id](sql::Connection& db) -> Result<std::string> {
    auto statement = db.prepare(
        "SELECT change,reason,created_at FROM stock_log WHERE item_id=?1 ORDER BY id DESC "
        "LIMIT 15");
    if (!statement) return fail(statement.error());
    statement->bind(1, id);
    return json_array_of_rows(*statement, [](JsonWriter& out, RowReader& row) {
      out.begin_object();
      out.key("change").value(row.number(0));
      out.key("reason").value(row.text(1));
      out.key("created_at").value(row.text(2));
      out.end_object();
    });
  });
}

}  // namespace corvantis::commands
