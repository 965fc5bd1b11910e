/*
 * Books delivery lines one at a time: each reads its item's present quantity and cost, averages
 * the cost, updates the item and inserts a movement. The statements are prepared once and reset
 * per line, so a second line for the same item starts from what the first one wrote.
 */
#include "store/receipt.hpp"

#include <cmath>

#include "base/number_range.hpp"
#include "store/row_reader.hpp"
#include "store/stock_log.hpp"

namespace corvantis {

namespace {

// Unit cost after receiving qty at line_cost onto quantity at cost, kept to
// four places with halves away from zero. A negative line cost is ignored.
double averaged_cost(double quantity, double cost, double qty, std::optional<double> line_cost) {
  if (!line_cost || *line_cost < 0) return cost;
  const double total = qty + quantity;
  // Stock can be negative: 3 received onto -5 totals -2, which cannot weight an average.
  if (total <= 0) return *line_cost;
  // For example, 2 received at 2.00 onto 1 at 1.00 gives 5 / 3, kept as 1.6667.
  const double average = (*line_cost * qty + cost * quantity) / total;
  return std::round(average * 10000) / 10000;
}

}  // namespace

Result<std::vector<BookedLine>> book_receipt(sql::Connection& db,
                                             const std::vector<ReceiveLine>& lines,
                                             const std::string& reason, MissingItem missing) {
  auto select = db.prepare("SELECT quantity, unit_cost FROM inventory WHERE id=?1");
  if (!select) return fail(select.error());
  auto update = db.prepare(
      "UPDATE inventory SET quantity = quantity + ?1, unit_cost = ?2, "
      "updated_at=datetime('now') WHERE id=?3");
  if (!update) return fail(update.error());
  auto insert = db.prepare(kInsertMovement);
  if (!insert) return fail(insert.error());
  // The movement's money was written with it at the item's averaged cost;
  // a line that gave a cost moved at that cost.
  auto paid = db.prepare(kSetMovementCost);
  if (!paid) return fail(paid.error());

  std::vector<BookedLine> booked;
  for (const ReceiveLine& line : lines) {
    // The negated test passes over NaN as well as zero and negatives.
    if (!(line.qty > 0)) continue;
    select->reset();
    select->bind(1, line.id);
    auto has_row = select->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) {
      if (missing == MissingItem::refuse) return fail(kNoSuchItem);
      continue;
    }
    RowReader current(*select);
    const double quantity = current.number(0);
    const double cost = current.number(1);
    if (!current.ok()) return fail(current.error());

    const double new_cost = averaged_cost(quantity, cost, line.qty, line.cost);
    // Checked before this line writes anything, though earlier lines are already written.
    if (auto range = check_stock_numbers(quantity + line.qty, new_cost); !range) {
      return fail(range.error());
    }
    // The item changes before its movement is inserted, because the insert triggers in schema.hpp
    // record the item's present quantity and cost as the state after it.
    update->reset();
    update->bind(1, line.qty).bind(2, new_cost);
    if (auto done = update->bind(3, line.id).run(); !done) return fail(done.error());
    insert->reset();
    insert->bind(1, line.id).bind(2, line.qty).bind(3, reason);
    if (auto done = insert->run(); !done) return fail(done.error());
    // Inserts made by triggers do not disturb this id; SQLite restores it when they end.
    const std::int64_t movement = db.last_insert_rowid();
    // A cost of 0 counts as given and replaces the averaged cost.
    if (line.cost && *line.cost >= 0) {
      paid->reset();
      if (auto done = paid->bind(1, *line.cost).bind(2, movement).run(); !done) {
        return fail(done.error());
      }
    }
    booked.push_back(BookedLine{line.id, movement, line.qty});
  }
  return booked;
}

}  // namespace corvantis
