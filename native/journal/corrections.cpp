/*
 * Corrects booked stock movements by adding opposite ones; the originals stay in the log.
 * Reversing takes one movement's change off the item's present quantity, while undoing puts items
 * back to the numbers recorded before the earliest given movement. Both paths read the movement,
 * refuse corrections and movements already corrected, set the item's stock and then book the
 * opposite with a link to its original. That link is what later calls look up to refuse a second
 * correction. Reads and writes share one transaction, committed last, so a failure on the way
 * returns before the commit.
 */
#include "journal/corrections.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "base/number_range.hpp"
#include "store/row_reader.hpp"
#include "store/stock_log.hpp"

namespace corvantis::journal {

namespace {

// A log row together with what decides whether it can be corrected. The before and after numbers
// stay empty for a movement with no recorded state, which a reversal accepts but an undo refuses.
struct Movement {
  std::int64_t id = 0;
  std::int64_t item_id = 0;
  double change = 0;
  std::string reason;
  // "reversal" or "undo" when the movement itself corrects another.
  std::optional<std::string> correction;
  // True once another movement links to this one, whether that link came from a reversal or an
  // undo.
  bool reversed = false;
  // The item just before and just after, when recorded.
  std::optional<double> quantity_before, cost_before, quantity_after, cost_after;
};

// An error means the store failed, while an empty optional means no movement has this id; callers
// must test both. The left join still finds a movement that has no recorded state.
Result<std::optional<Movement>> read_movement(sql::Connection& db, std::int64_t id) {
  auto statement = db.prepare(
      "SELECT s.item_id, s.change, s.reason, "
      "(SELECT kind FROM movement_link WHERE movement_id = s.id), "
      "EXISTS (SELECT 1 FROM movement_link WHERE reverses = s.id), "
      "m.quantity_before, m.cost_before, m.quantity_after, m.cost_after "
      "FROM stock_log s LEFT JOIN movement_state m ON m.movement_id = s.id WHERE s.id = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, id);
  auto has_row = statement->step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return std::optional<Movement>{};
  RowReader row(*statement);
  Movement movement;
  movement.id = id;
  movement.item_id = row.integer(0);
  movement.change = row.number(1);
  movement.reason = std::string(row.text(2));
  if (auto kind = row.optional_text(3)) movement.correction = std::string(*kind);
  movement.reversed = row.integer(4) != 0;
  if (!row.ok()) return fail(row.error());
  // A number that cannot be read is treated as not recorded, so undo refuses the item when it
  // needs that number instead of restoring a guess.
  const auto number = [&](int column) -> std::optional<double> {
    auto value = statement->optional_number(column);
    return value ? *value : std::nullopt;
  };
  movement.quantity_before = number(5);
  movement.cost_before = number(6);
  movement.quantity_after = number(7);
  movement.cost_after = number(8);
  return std::optional<Movement>(std::move(movement));
}

struct Item {
  std::string name;
  double quantity = 0;
  double unit_cost = 0;
};

Result<std::optional<Item>> read_item(sql::Connection& db, std::int64_t id) {
  auto statement = db.prepare("SELECT name, quantity, unit_cost FROM inventory WHERE id = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, id);
  auto has_row = statement->step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return std::optional<Item>{};
  RowReader row(*statement);
  Item item{std::string(row.text(0)), row.number(1), row.number(2)};
  if (!row.ok()) return fail(row.error());
  return std::optional<Item>(std::move(item));
}

// Books one movement and ties it to the one it reverses.
Result<std::int64_t> book_opposite(sql::Connection& db, const Movement& original,
                                   const std::string& reason, const char* kind) {
  auto insert = db.prepare(kInsertMovement);
  if (!insert) return fail(insert.error());
  insert->bind(1, original.item_id).bind(2, -original.change).bind(3, std::string_view(reason));
  if (auto done = insert->run(); !done) return fail(done.error());
  // Taken before the next insert, because SQLite's last row id moves on with each row inserted.
  const std::int64_t id = db.last_insert_rowid();
  // The opposite moves at the original's cost and price, so with its
  // opposite change it takes the original's value and sale out of every sum.
  auto money = db.prepare(
      "INSERT OR REPLACE INTO movement_money (movement_id, unit_cost, price) "
      "SELECT ?1, unit_cost, price FROM movement_money WHERE movement_id = ?2");
  // An original without a money row selects nothing, so nothing is copied. With one, a sale of -3
  // at price 10 gets an opposite of +3 at 10, and the two sum to 0.
  if (!money) return fail(money.error());
  if (auto done = money->bind(1, id).bind(2, original.id).run(); !done) return fail(done.error());
  // This row makes read_movement report the original as reversed and the new movement as a
  // correction, so neither can be corrected again.
  auto link =
      db.prepare("INSERT INTO movement_link (movement_id, reverses, kind) VALUES (?1, ?2, ?3)");
  if (!link) return fail(link.error());
  link->bind(1, id).bind(2, original.id).bind(3, std::string_view(kind));
  if (auto done = link->run(); !done) return fail(done.error());
  return id;
}

// Writes absolute numbers, not differences, so callers work them out from a read in the same
// transaction. The range check comes first, and numbers it refuses never reach the update.
Result<void> set_item(sql::Connection& db, std::int64_t id, double quantity, double unit_cost) {
  if (auto range = check_stock_numbers(quantity, unit_cost); !range) return fail(range.error());
  auto update = db.prepare(
      "UPDATE inventory SET quantity = ?1, unit_cost = ?2, updated_at = datetime('now') "
      "WHERE id = ?3");
  if (!update) return fail(update.error());
  return update->bind(1, quantity).bind(2, unit_cost).bind(3, id).run();
}

// Whether any movement of the item after `after` is missing from ids.
Result<bool> moved_since(sql::Connection& db, std::int64_t item_id, std::int64_t after,
                         const std::vector<std::int64_t>& ids) {
  // Movements between the given ones count too: with ids 4 and 9 and an item that moved at 4, 6
  // and 9, the 6 is missing and the answer is true. The ids must be sorted ascending for the
  // binary search; ids of other items among them do no harm.
  auto statement =
      db.prepare("SELECT id FROM stock_log WHERE item_id = ?1 AND id > ?2 ORDER BY id");
  if (!statement) return fail(statement.error());
  statement->bind(1, item_id).bind(2, after);
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) return false;
    auto id = statement->integer(0);
    if (!id) return fail(id.error());
    if (!std::binary_search(ids.begin(), ids.end(), *id)) return true;
  }
}

}  // namespace

Result<std::int64_t> reverse(sql::Connection& db, std::int64_t id) {
  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  auto movement = read_movement(db, id);
  if (!movement) return fail(movement.error());
  if (!*movement) return fail("No such movement");
  if ((*movement)->correction) return fail("A reversal cannot be reversed");
  if ((*movement)->reversed) return fail("This movement was already reversed");
  auto item = read_item(db, (*movement)->item_id);
  if (!item) return fail(item.error());
  if (!*item) return fail("No such item");

  // Starts from the quantity now, not the one recorded before the movement, so later movements
  // keep their effect: a sale of -3 left 7, a delivery of 5 made it 12, and the reversal gives 12
  // - (-3) = 15.
  if (auto set = set_item(db, (*movement)->item_id, (*item)->quantity - (*movement)->change,
                          (*item)->unit_cost);
      !set) {
    return fail(set.error());
  }
  const std::string reason = "Reversal of #" + std::to_string(id) + ": " + (*movement)->reason;
  auto booked = book_opposite(db, **movement, reason, "reversal");
  if (!booked) return fail(booked.error());
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  return *booked;
}

Result<std::int64_t> undo(sql::Connection& db, const std::vector<std::int64_t>& given) {
  std::vector<std::int64_t> ids = given;
  // Sorting and dropping duplicates turns 7, 5, 7 into 5, 7. Without it a repeated id would be
  // booked twice, and moved_since could not search the list.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty()) return fail("Nothing to undo");

  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());

  // Each item's movements in the order they were booked.
  std::map<std::int64_t, std::vector<Movement>> by_item;
  for (std::int64_t id : ids) {
    auto movement = read_movement(db, id);
    if (!movement) return fail(movement.error());
    if (!*movement) return fail("No such movement");
    // A correction stands as booked: undoing it would put the stock back
    // while the movement it corrected stayed marked as corrected, and an
    // order would count its delivery as not received.
    if ((*movement)->correction == "reversal") return fail("A reversal cannot be undone");
    if ((*movement)->correction) return fail("An undo cannot be undone");
    if ((*movement)->reversed) return fail("This movement was already reversed");
    // The ids ascend, so each item's list does too, and its front and back are its earliest and
    // latest given movements.
    by_item[(*movement)->item_id].push_back(std::move(**movement));
  }

  struct Restore {
    std::int64_t item_id;
    double quantity;
    double unit_cost;
  };
  // Filled for all items before the first write, so one refused item stops the undo before any
  // stock is set.
  std::vector<Restore> restores;
  for (const auto& [item_id, movements] : by_item) {
    auto item = read_item(db, item_id);
    if (!item) return fail(item.error());
    if (!*item) return fail("No such item");
    const Movement& first = movements.front();
    const Movement& last = movements.back();
    auto moved = moved_since(db, item_id, first.id, ids);
    if (!moved) return fail(moved.error());
    // The item must stand exactly where the last of its movements left it.
    const bool as_left = last.quantity_after && last.cost_after &&
                         *last.quantity_after == (*item)->quantity &&
                         *last.cost_after == (*item)->unit_cost;
    // The comparison has no tolerance and includes the cost, so a changed unit cost alone refuses
    // the undo. Say +5 took an item from 10 to 15 and -3 to 12: it must stand at 12 now, and goes
    // back to 10.
    if (*moved || !as_left || !first.quantity_before || !first.cost_before) {
      return fail((*item)->name + " has changed since; nothing was undone");
    }
    restores.push_back({item_id, *first.quantity_before, *first.cost_before});
  }

  for (const Restore& restore : restores) {
    if (auto set = set_item(db, restore.item_id, restore.quantity, restore.unit_cost); !set) {
      return fail(set.error());
    }
  }
  // The opposites are booked newest first.
  std::map<std::int64_t, const Movement*> by_id;
  // Merges the items' movements into one order by id. The pointers refer into by_item, which must
  // not change until the booking loop ends.
  for (const auto& [item_id, movements] : by_item) {
    for (const Movement& movement : movements) by_id[movement.id] = &movement;
  }
  std::int64_t booked = 0;
  // For movements 5, 7 and 9 the opposites are booked for 9, 7 and then 5, across items. Stock was
  // already set above, so this loop only adds the log, money and link rows.
  for (auto it = by_id.rbegin(); it != by_id.rend(); ++it) {
    auto done = book_opposite(db, *it->second, "Undo: " + it->second->reason, "undo");
    if (!done) return fail(done.error());
    ++booked;
  }
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  return booked;
}

}  // namespace corvantis::journal
