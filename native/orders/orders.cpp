#include "orders/orders.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "base/json_writer.hpp"
#include "base/number_range.hpp"
#include "base/text.hpp"
#include "orders/item_purchasing.hpp"
#include "store/receipt.hpp"
#include "store/row_reader.hpp"
#include "store/value_rules.hpp"

namespace corvantis::orders {

namespace {

// The receipts whose movement has not been undone or reversed since, each
// at the unit cost its delivery gave, else at its line's ordered cost.
constexpr const char* kStandingReceipts = R"sql(
  SELECT r.movement_id, r.order_id, r.item_id, r.quantity, c.unit_cost AS cost_given,
         coalesce(c.unit_cost, l.unit_cost, 0) AS unit_cost
  FROM purchase_order_receipt r
    LEFT JOIN purchase_order_receipt_cost c ON c.movement_id = r.movement_id
    LEFT JOIN purchase_order_line l ON l.order_id = r.order_id AND l.item_id = r.item_id
  WHERE NOT EXISTS (SELECT 1 FROM movement_link k WHERE k.reverses = r.movement_id)
)sql";

// What has arrived of each item of each order, and what it cost.
constexpr const char* kReceived = R"sql(
  SELECT order_id, item_id, total(quantity) AS quantity, total(quantity * unit_cost) AS value
  FROM standing GROUP BY order_id, item_id
)sql";

std::string with_received(const char* query) {
  return std::string("WITH standing AS (") + kStandingReceipts + "), received AS (" + kReceived +
         ")" + query;
}

// A line is still open while less has arrived than was ordered.
std::string status_of(std::string_view state, std::int64_t open_lines,
                      std::int64_t received_lines) {
  if (state != "sent") return std::string(state);
  if (received_lines == 0) return "sent";
  return open_lines == 0 ? "received" : "partly received";
}

Result<void> check_amount(double value, const char* what) {
  if (!schema::kOrderAmount.allows(value)) {
    return fail(std::string(what) + " must be a number of 0 or more");
  }
  return {};
}

// The order's stored state ("draft", "sent", "cancelled"), or no value when
// there is no such order.
Result<std::optional<std::string>> state_of(sql::Connection& db, std::int64_t id) {
  auto statement = db.prepare("SELECT state FROM purchase_order WHERE id=?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, id);
  auto found = statement->step();
  if (!found) return fail(found.error());
  if (!*found) return std::optional<std::string>{};
  RowReader row(*statement);
  std::string state(row.text(0));
  if (!row.ok()) return fail(row.error());
  return std::optional<std::string>{std::move(state)};
}

Result<void> set_sent(sql::Connection& db, std::int64_t id) {
  auto update = db.prepare(
      "UPDATE purchase_order SET state='sent', sent_at=datetime('now') WHERE id=?1 AND "
      "state='draft'");
  if (!update) return fail(update.error());
  return update->bind(1, id).run();
}

// The item as the order knows it: "Bolt (B-1)", or "item #12" when the
// order never had it.
Result<std::string> line_item_name(sql::Connection& db, std::int64_t order_id,
                                   std::int64_t item_id) {
  auto statement =
      db.prepare("SELECT name, sku FROM purchase_order_line WHERE order_id=?1 AND item_id=?2");
  if (!statement) return fail(statement.error());
  statement->bind(1, order_id).bind(2, item_id);
  auto found = statement->step();
  if (!found) return fail(found.error());
  if (!*found) return "item #" + std::to_string(item_id);
  RowReader row(*statement);
  std::string name(row.text(0));
  const std::string_view sku = row.text(1);
  if (!row.ok()) return fail(row.error());
  if (!sku.empty()) name += " (" + std::string(sku) + ")";
  return name;
}

// The first of the item ids no longer in the store, if any.
Result<std::optional<std::int64_t>> first_gone(sql::Connection& db,
                                               const std::vector<std::int64_t>& ids) {
  auto statement = db.prepare("SELECT 1 FROM inventory WHERE id=?1");
  if (!statement) return fail(statement.error());
  for (std::int64_t id : ids) {
    statement->reset();
    statement->bind(1, id);
    auto found = statement->step();
    if (!found) return fail(found.error());
    if (!*found) return std::optional<std::int64_t>{id};
  }
  return std::optional<std::int64_t>{};
}

// Each line's standing receipts, oldest first.
Result<void> read_receipts(sql::Connection& db, Order& order) {
  auto statement = db.prepare(std::string("WITH standing AS (") + kStandingReceipts + R"sql()
    SELECT s.item_id, s.movement_id, coalesce(m.created_at, ''), s.quantity, s.cost_given,
           s.unit_cost
    FROM standing s LEFT JOIN stock_log m ON m.id = s.movement_id
    WHERE s.order_id = ?1
    ORDER BY s.movement_id
  )sql");
  if (!statement) return fail(statement.error());
  statement->bind(1, order.id);
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) return {};
    RowReader row(*statement);
    const std::int64_t item_id = row.integer(0);
    LineReceipt receipt{row.integer(1), std::string(row.text(2)), row.number(3),
                        row.optional_number(4), row.number(5)};
    if (!row.ok()) return fail(row.error());
    for (OrderLine& line : order.lines) {
      if (line.item_id != item_id) continue;
      line.receipts.push_back(std::move(receipt));
      break;
    }
  }
}

}  // namespace

std::optional<double> OrderLine::received_cost() const {
  if (!(received > 0)) return std::nullopt;
  return received_value / received;
}

std::string order_number(std::int64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "PO-%04lld", static_cast<long long>(id));
  return text;
}

double Order::total() const {
  double sum = 0;
  for (const OrderLine& line : lines) sum += line.ordered * line.unit_cost;
  return sum;
}

double Order::received_total() const {
  double sum = 0;
  for (const OrderLine& line : lines) sum += line.received_value;
  return sum;
}

Result<std::string> suggest(sql::Connection& db) {
  auto statement = db.prepare(R"sql(
    SELECT i.id, i.name, i.sku, coalesce(i.quantity, 0), coalesce(i.low_stock, 0),
           coalesce(i.unit_cost, 0), trim(coalesce(i.supplier, '')) AS vendor,
           (SELECT l.quantity FROM purchase_order_line l
              JOIN purchase_order o ON o.id = l.order_id
            WHERE l.item_id = i.id AND l.quantity > 0 AND o.state = 'sent'
            ORDER BY l.order_id DESC LIMIT 1),
           coalesce(p.order_pack, 1), coalesce(p.min_order, 0)
    FROM inventory i LEFT JOIN item_purchasing p ON p.item_id = i.id
    WHERE coalesce(i.quantity, 0) <= 0
       OR (coalesce(i.low_stock, 0) > 0 AND i.quantity <= i.low_stock)
    ORDER BY vendor = '', vendor COLLATE NOCASE, vendor, i.name COLLATE NOCASE, i.id
  )sql");
  if (!statement) return fail(statement.error());
  JsonWriter out;
  out.begin_array();
  std::optional<std::string> group;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    const std::string_view supplier = row.text(6);
    if (group != supplier) {
      if (group) out.end_array().end_object();
      group = std::string(supplier);
      out.begin_object().key("supplier").value(supplier).key("lines").begin_array();
    }
    const double quantity = row.number(3);
    const double low = row.number(4);
    const std::optional<double> last = row.optional_number(7);
    const double pack = row.number(8);
    const double suggested = round_to_packs(
        last ? *last : std::max(1.0, std::ceil(2 * low - quantity - 1e-9)), pack, row.number(9));
    out.begin_object();
    out.key("id").value(row.integer(0));
    out.key("name").value(row.text(1));
    out.key("sku").value(row.text(2));
    out.key("quantity").value(quantity);
    out.key("low_stock").value(low);
    out.key("suggested").value(suggested);
    out.key("unit_cost").value(row.number(5));
    out.key("order_pack").value(pack);
    out.end_object();
    if (!row.ok()) return fail(row.error());
  }
  if (group) out.end_array().end_object();
  out.end_array();
  return out.take();
}

Result<void> check_totals(const Order& order) {
  double sum = 0;
  for (const OrderLine& line : order.lines) {
    if (auto ok = add_line_total(sum, line.ordered, line.unit_cost); !ok) return ok;
  }
  return {};
}

Result<void> add_line_total(double& sum, double quantity, double unit_cost) {
  if (auto ok = check_in_range(stock_value(quantity, unit_cost), "line total"); !ok) return ok;
  sum += quantity * unit_cost;
  return check_in_range(std::round(sum * 100) / 100, "order total");
}

Result<std::int64_t> save(sql::Connection& db, const OrderInput& order) {
  std::set<std::int64_t> seen;
  double sum = 0;
  for (const OrderLineInput& line : order.lines) {
    if (auto ok = check_amount(line.quantity, "A quantity"); !ok) return fail(ok.error());
    if (auto ok = check_amount(line.unit_cost, "A unit cost"); !ok) return fail(ok.error());
    if (line.quantity > 0 && !seen.insert(line.id).second) {
      return fail("An item can be on an order only once");
    }
    // What cannot be totalled could be neither printed nor received.
    if (auto ok = add_line_total(sum, line.quantity, line.unit_cost); !ok) {
      return fail(ok.error());
    }
  }
  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  const std::string supplier(trim_white_space(order.supplier));
  std::int64_t id = order.id;
  if (id == 0) {
    auto insert = db.prepare("INSERT INTO purchase_order (supplier, note) VALUES (?1, ?2)");
    if (!insert) return fail(insert.error());
    if (auto done = insert->bind(1, supplier).bind(2, order.note).run(); !done) {
      return fail(done.error());
    }
    id = db.last_insert_rowid();
  } else {
    auto state = state_of(db, id);
    if (!state) return fail(state.error());
    if (!*state) return fail(kNoSuchOrder);
    if (**state != "draft") return fail(kOnlyDraftChanges);
    auto update = db.prepare("UPDATE purchase_order SET supplier=?1, note=?2 WHERE id=?3");
    if (!update) return fail(update.error());
    if (auto done = update->bind(1, supplier).bind(2, order.note).bind(3, id).run(); !done) {
      return fail(done.error());
    }
    auto clear = db.prepare("DELETE FROM purchase_order_line WHERE order_id=?1");
    if (!clear) return fail(clear.error());
    if (auto done = clear->bind(1, id).run(); !done) return fail(done.error());
  }
  auto insert = db.prepare(
      "INSERT INTO purchase_order_line (order_id, item_id, name, sku, quantity, unit_cost) "
      "SELECT ?1, id, name, sku, ?3, ?4 FROM inventory WHERE id=?2");
  if (!insert) return fail(insert.error());
  for (const OrderLineInput& line : order.lines) {
    if (line.quantity == 0) continue;
    insert->reset();
    insert->bind(1, id).bind(2, line.id).bind(3, line.quantity).bind(4, line.unit_cost);
    if (auto done = insert->run(); !done) return fail(done.error());
    if (sqlite3_changes(db.raw()) == 0) return fail(kNoSuchItem);
  }
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  return id;
}

Result<std::string> list(sql::Connection& db) {
  auto statement = db.prepare(with_received(R"sql(
    SELECT o.id, o.supplier, o.state, o.created_at,
      (SELECT count(*) FROM purchase_order_line l WHERE l.order_id = o.id AND l.quantity > 0),
      (SELECT total(l.quantity * l.unit_cost) FROM purchase_order_line l
        WHERE l.order_id = o.id),
      (SELECT count(*) FROM purchase_order_line l
         LEFT JOIN received r ON r.order_id = l.order_id AND r.item_id = l.item_id
        WHERE l.order_id = o.id AND coalesce(r.quantity, 0) < l.quantity),
      (SELECT count(*) FROM received r WHERE r.order_id = o.id AND r.quantity > 0)
    FROM purchase_order o ORDER BY o.id DESC
  )sql"));
  if (!statement) return fail(statement.error());
  return json_array_of_rows(*statement, [](JsonWriter& out, RowReader& row) {
    const std::int64_t id = row.integer(0);
    out.begin_object();
    out.key("id").value(id);
    out.key("number").value(order_number(id));
    out.key("supplier").value(row.text(1));
    out.key("status").value(status_of(row.text(2), row.integer(6), row.integer(7)));
    out.key("created_at").value(row.text(3));
    out.key("lines").value(row.integer(4));
    out.key("total").value(row.number(5));
    out.end_object();
  });
}

Result<std::optional<Order>> read(sql::Connection& db, std::int64_t id) {
  auto head = db.prepare(
      "SELECT supplier, note, state, created_at, coalesce(sent_at, '') FROM purchase_order "
      "WHERE id=?1");
  if (!head) return fail(head.error());
  head->bind(1, id);
  auto found = head->step();
  if (!found) return fail(found.error());
  if (!*found) return std::optional<Order>{};
  Order order;
  std::string state;
  {
    RowReader row(*head);
    order.id = id;
    order.supplier = row.text(0);
    order.note = row.text(1);
    state = row.text(2);
    order.created_at = row.text(3);
    order.sent_at = row.text(4);
    if (!row.ok()) return fail(row.error());
  }
  // The ordered lines, then items received that were never ordered.
  auto lines = db.prepare(with_received(R"sql(
    SELECT l.item_id, coalesce(i.name, l.name), coalesce(i.sku, l.sku), l.quantity,
           coalesce(r.quantity, 0), l.unit_cost, i.id IS NULL, coalesce(r.value, 0)
    FROM purchase_order_line l
      LEFT JOIN inventory i ON i.id = l.item_id
      LEFT JOIN received r ON r.order_id = l.order_id AND r.item_id = l.item_id
    WHERE l.order_id = ?1
    ORDER BY l.quantity = 0, l.id
  )sql"));
  if (!lines) return fail(lines.error());
  lines->bind(1, id);
  std::int64_t open_lines = 0;
  std::int64_t received_lines = 0;
  for (;;) {
    auto has_row = lines->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*lines);
    OrderLine line{row.integer(0),
                   std::string(row.text(1)),
                   std::string(row.text(2)),
                   row.number(3),
                   row.number(4),
                   row.number(5),
                   row.integer(6) != 0,
                   row.number(7),
                   {}};
    if (!row.ok()) return fail(row.error());
    if (line.received < line.ordered) ++open_lines;
    if (line.received > 0) ++received_lines;
    order.lines.push_back(std::move(line));
  }
  order.status = status_of(state, open_lines, received_lines);
  if (received_lines > 0) {
    if (auto read = read_receipts(db, order); !read) return fail(read.error());
  }
  return std::optional<Order>{std::move(order)};
}

Result<void> mark_sent(sql::Connection& db, std::int64_t id) {
  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  auto state = state_of(db, id);
  if (!state) return fail(state.error());
  if (!*state) return fail(kNoSuchOrder);
  if (**state == "cancelled") return fail(kOrderCancelled);
  if (**state != "draft") return fail("This order has been sent already");
  // A supplier cannot be sent a line for an item that is no longer kept.
  auto lines =
      db.prepare("SELECT item_id FROM purchase_order_line WHERE order_id=?1 AND quantity > 0");
  if (!lines) return fail(lines.error());
  lines->bind(1, id);
  std::vector<std::int64_t> items;
  for (;;) {
    auto has_row = lines->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    auto item = lines->integer(0);
    if (!item) return fail(item.error());
    items.push_back(*item);
  }
  auto gone = first_gone(db, items);
  if (!gone) return fail(gone.error());
  if (*gone) {
    auto name = line_item_name(db, id, **gone);
    if (!name) return fail(name.error());
    return fail(*name + " is no longer in the store: remove its line to send the order");
  }
  if (auto sent = set_sent(db, id); !sent) return fail(sent.error());
  return transaction->commit();
}

Result<void> cancel(sql::Connection& db, std::int64_t id) {
  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  auto order = read(db, id);
  if (!order) return fail(order.error());
  if (!*order) return fail(kNoSuchOrder);
  if ((*order)->status == "cancelled") return fail(kOrderCancelled);
  if ((*order)->status == "received") return fail(kReceivedNotCancelled);
  auto update = db.prepare("UPDATE purchase_order SET state='cancelled' WHERE id=?1");
  if (!update) return fail(update.error());
  if (auto done = update->bind(1, id).run(); !done) return fail(done.error());
  return transaction->commit();
}

Result<std::int64_t> receive(sql::Connection& db, std::int64_t id,
                             const std::vector<ReceiveLine>& lines, const std::string& reference) {
  bool any = false;
  for (const ReceiveLine& line : lines) {
    // A line of 0 receives nothing.
    if (line.qty != 0 && !schema::kReceivedQuantity.allows(line.qty)) {
      return fail(schema::kReceivedQuantity.refusal);
    }
    if (line.cost) {
      if (auto ok = check_amount(*line.cost, "A unit cost"); !ok) return fail(ok.error());
    }
    any = any || line.qty > 0;
  }
  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  auto state = state_of(db, id);
  if (!state) return fail(state.error());
  if (!*state) return fail(kNoSuchOrder);
  if (**state == "cancelled") return fail(kOrderCancelled);
  if (!any) return fail("nothing to receive");

  std::vector<std::int64_t> items;
  for (const ReceiveLine& line : lines) {
    if (line.qty > 0) items.push_back(line.id);
  }
  auto gone = first_gone(db, items);
  if (!gone) return fail(gone.error());
  if (*gone) {
    auto name = line_item_name(db, id, **gone);
    if (!name) return fail(name.error());
    return fail(*name + " is no longer in the store; nothing was received");
  }

  const std::string reason =
      reason_with_reference("Received \u00B7 " + order_number(id), reference);
  auto booked = book_receipt(db, lines, reason, MissingItem::refuse);
  if (!booked) return fail(booked.error());

  auto receipt = db.prepare(
      "INSERT INTO purchase_order_receipt (movement_id, order_id, item_id, quantity) "
      "VALUES (?1, ?2, ?3, ?4)");
  if (!receipt) return fail(receipt.error());
  // An item that came without being ordered is shown on the order, 0 ordered.
  auto unordered = db.prepare(
      "INSERT OR IGNORE INTO purchase_order_line (order_id, item_id, name, sku, quantity, "
      "unit_cost) SELECT ?1, id, name, sku, 0, CASE WHEN ?3 >= 0 THEN ?3 ELSE unit_cost END "
      "FROM inventory WHERE id=?2");
  if (!unordered) return fail(unordered.error());
  auto cost = db.prepare(
      "INSERT INTO purchase_order_receipt_cost (movement_id, unit_cost) VALUES (?1, ?2)");
  if (!cost) return fail(cost.error());
  for (std::size_t i = 0, b = 0; i < lines.size() && b < booked->size(); ++i) {
    if (!(lines[i].qty > 0)) continue;
    const BookedLine& line = (*booked)[b++];
    receipt->reset();
    receipt->bind(1, line.movement_id).bind(2, id).bind(3, line.item_id).bind(4, line.quantity);
    if (auto done = receipt->run(); !done) return fail(done.error());
    if (lines[i].cost) {
      cost->reset();
      cost->bind(1, line.movement_id).bind(2, *lines[i].cost);
      if (auto done = cost->run(); !done) return fail(done.error());
    }
    unordered->reset();
    unordered->bind(1, id).bind(2, line.item_id).bind(3, lines[i].cost.value_or(-1.0));
    if (auto done = unordered->run(); !done) return fail(done.error());
  }
  if (**state == "draft") {
    if (auto sent = set_sent(db, id); !sent) return fail(sent.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  return static_cast<std::int64_t>(booked->size());
}

}  // namespace corvantis::orders
