#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "language/tr_noop.hpp"
#include "store/records.hpp"
#include "store/sql.hpp"

// Purchase orders: drafts suggested from what is low or out, sent to the
// supplier, received into stock. Each writing function is one transaction
// of its own.
namespace corvantis::orders {

inline constexpr const char* kNoSuchOrder = tr_noop("No such order");
inline constexpr const char* kOnlyDraftChanges = tr_noop("Only a draft order can be changed");
inline constexpr const char* kOrderCancelled = tr_noop("This order is cancelled");
inline constexpr const char* kReceivedNotCancelled =
    tr_noop("A received order cannot be cancelled");

// "PO-0007": the number an order is known by.
std::string order_number(std::int64_t id);

// One delivery of a line that stands (not undone or reversed since).
struct LineReceipt {
  std::int64_t movement_id = 0;
  std::string received_at;  // the movement's time; empty once the item is deleted
  double quantity = 0;
  // What the delivery gave as the unit cost, if anything; without it the
  // units came at the line's ordered cost.
  std::optional<double> cost_given;
  double unit_cost = 0;  // cost_given, else the line's unit cost
};

struct OrderLine {
  std::int64_t item_id = 0;
  std::string name;
  std::string sku;
  double ordered = 0;
  double received = 0;
  double unit_cost = 0;
  bool gone = false;  // the item is no longer in the store
  // Pieces in one unit the supplier sells, as the item is bought now.
  double order_pack = 1;
  // The received units at what each delivery cost.
  double received_value = 0;
  std::vector<LineReceipt> receipts;
  // What a received unit cost on average; no value before anything came.
  std::optional<double> received_cost() const;
};

struct Order {
  std::int64_t id = 0;
  std::string supplier;
  std::string note;
  // "draft", "sent", "partly received", "received" or "cancelled".
  std::string status;
  std::string created_at;
  std::string sent_at;  // empty until sent
  std::vector<OrderLine> lines;
  // Ordered quantity × unit cost over the lines.
  double total() const;
  // What was received, at what it cost, over the lines.
  double received_total() const;
};

// One draft per supplier (items without one under supplier ""), of every
// item that is out (nothing on hand) or low (at or under its low-stock
// level), as JSON: [{supplier, lines: [{id, name, sku, quantity, low_stock,
// suggested, unit_cost, order_pack}]}]. The suggested quantity is what was
// last ordered of the item on a sent order, or else enough to reach twice
// its low-stock level, at least 1; then at least the item's minimum order,
// rounded up to whole order packs.
Result<std::string> suggest(sql::Connection& db);

// Adds quantity × unit cost to sum, failing with "line total is out of
// range" or "order total is out of range" when either is not a finite
// amount to the cent.
Result<void> add_line_total(double& sum, double quantity, double unit_cost);

// Every line and the order's total can be written as an amount.
Result<void> check_totals(const Order& order);

// Makes a new draft (id 0) or replaces a draft's supplier, note and lines: the
// order's id. Lines of quantity 0 are left out; an order that cannot be
// totalled is refused.
Result<std::int64_t> save(sql::Connection& db, const OrderInput& order);

// Every order, newest first, as JSON: [{id, number, supplier, status,
// created_at, lines, total}].
Result<std::string> list(sql::Connection& db);

// The order with its lines (those ordered, then any item received that was
// not ordered, with 0 ordered) and each line's deliveries, or no value when
// there is none.
Result<std::optional<Order>> read(sql::Connection& db, std::int64_t id);

// A draft becomes sent, its lines fixed from then on.
Result<void> mark_sent(sql::Connection& db, std::int64_t id);

// A draft, sent or partly received order is cancelled; nothing more can be
// received on it.
Result<void> cancel(sql::Connection& db, std::int64_t id);

// Books the lines as a delivery of the order (as receive_stock books one,
// with the reason "Received · PO-0007", and " · REFERENCE" when given),
// keeping the unit cost of each line that gives one: the number of lines
// booked. All or nothing: an item missing fails the whole
// delivery. A draft received becomes sent.
Result<std::int64_t> receive(sql::Connection& db, std::int64_t id,
                             const std::vector<ReceiveLine>& lines, const std::string& reference);

}  // namespace corvantis::orders
