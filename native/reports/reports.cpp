#include "reports/reports.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/json_writer.hpp"
#include "base/number_range.hpp"
#include "store/row_reader.hpp"

namespace corvantis::reports {

namespace {

// Money kept to cents, halves away from zero, as the stock value is.
double cents(double amount) {
  return std::round(amount * 100) / 100;
}

// One text or number answered by SQLite for the arguments bound in order.
Result<std::optional<std::string>> ask_text(sql::Connection& db, const char* query,
                                            std::initializer_list<std::string_view> texts) {
  auto statement = db.prepare(query);
  if (!statement) return fail(statement.error());
  int index = 0;
  for (std::string_view text : texts) statement->bind(++index, text);
  auto has_row = statement->step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return std::optional<std::string>();
  auto value = statement->optional_text(0);
  if (!value) return fail(value.error());
  if (!*value) return std::optional<std::string>();
  return std::optional<std::string>(std::string(**value));
}

// A calendar day written YYYY-MM-DD: SQLite writes a real day moved by
// nothing back as it was given, and "2026-02-30" as another day (2 March)
// or not at all.
Result<void> check_day(sql::Connection& db, const std::string& day) {
  auto same = ask_text(db, "SELECT CASE WHEN date(?1, '+0 days') = ?1 THEN 'day' END", {day});
  if (!same) return fail(same.error());
  if (!*same) return fail(day + " is not a day: a date is written YYYY-MM-DD");
  return {};
}

// The first moment of the local day `day` (+ days), as the store's UTC text.
Result<std::string> local_day_start(sql::Connection& db, const std::string& day, int days) {
  auto start =
      ask_text(db, "SELECT datetime(?1, ?2, 'utc')", {day, std::to_string(days) + " days"});
  if (!start) return fail(start.error());
  if (!*start) return fail(day + " is not a day: a date is written YYYY-MM-DD");
  return **start;
}

// The local day today, `days` days back.
Result<std::string> local_today(sql::Connection& db, int days_back = 0) {
  auto today =
      ask_text(db, "SELECT date('now', 'localtime', ?1)", {std::to_string(-days_back) + " days"});
  if (!today) return fail(today.error());
  if (!*today) return fail("The computer's clock gives no date");
  return **today;
}

// When the store began recording each movement's money; null when it always has.
Result<void> write_costs_from(sql::Connection& db, JsonWriter& out) {
  auto since = ask_text(db, "SELECT since FROM money_recorded WHERE id = 1", {});
  if (!since) return fail(since.error());
  out.key("costs_from");
  if (*since) {
    out.value(**since);
  } else {
    out.null();
  }
  return {};
}

void value_or_null(JsonWriter& out, const char* key, std::optional<std::string_view> text) {
  out.key(key);
  if (text) {
    out.value(*text);
  } else {
    out.null();
  }
}

}  // namespace

Result<std::string> stock_at(sql::Connection& db, const std::string& date) {
  if (auto day = check_day(db, date); !day) return fail(day.error());
  auto transaction = sql::Transaction::begin_read(db);
  if (!transaction) return fail(transaction.error());
  auto end = local_day_start(db, date, 1);
  if (!end) return fail(end.error());
  // The quantity then is today's less every movement since; the unit cost
  // then is the one the item had just before its first movement since (or
  // today's, when it has not moved since). Items made after the day had
  // nothing then.
  auto statement = db.prepare(
      "SELECT i.id, i.name, i.sku, i.category, "
      "i.quantity - (SELECT total(s.change) FROM stock_log s "
      "  WHERE s.item_id = i.id AND s.created_at >= ?1), "
      "coalesce((SELECT coalesce(ms.cost_before, mm.unit_cost) FROM stock_log f "
      "  LEFT JOIN movement_state ms ON ms.movement_id = f.id "
      "  LEFT JOIN movement_money mm ON mm.movement_id = f.id "
      "  WHERE f.item_id = i.id AND f.created_at >= ?1 ORDER BY f.created_at, f.id LIMIT 1), "
      "  i.unit_cost, 0) "
      "FROM inventory i WHERE i.created_at IS NULL OR i.created_at < ?1 "
      "ORDER BY i.name, i.id");
  if (!statement) return fail(statement.error());
  statement->bind(1, std::string_view(*end));
  JsonWriter out;
  out.begin_object();
  out.key("date").value(date);
  out.key("rows").begin_array();
  double total = 0;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    const double quantity = row.number(4);
    const double cost = row.number(5);
    if (quantity != 0) {
      out.begin_object();
      out.key("id").value(row.integer(0));
      out.key("name").value(row.text(1));
      out.key("sku").value(row.text(2));
      out.key("category").value(row.text(3));
      out.key("quantity").value(quantity);
      out.key("unit_cost").value(cost);
      out.key("value").value(stock_value(quantity, cost));
      out.end_object();
      total += quantity * cost;
    }
    if (!row.ok()) return fail(row.error());
  }
  out.end_array();
  out.key("total_value").value(cents(total));
  if (auto from = write_costs_from(db, out); !from) return fail(from.error());
  out.end_object();
  return out.take();
}

Result<std::string> stock_values(sql::Connection& db, const std::vector<std::string>& dates) {
  if (dates.size() > kMostStockValueDays) {
    return fail("dates must be a list of at most " + std::to_string(kMostStockValueDays) + " days");
  }
  for (const std::string& date : dates) {
    if (auto day = check_day(db, date); !day) return fail(day.error());
  }
  JsonWriter out;
  out.begin_array();
  if (dates.empty()) {
    out.end_array();
    return out.take();
  }
  auto transaction = sql::Transaction::begin_read(db);
  if (!transaction) return fail(transaction.error());
  // Each day's end, the days taken in time order.
  std::vector<std::string> ends;
  for (const std::string& date : dates) {
    auto end = local_day_start(db, date, 1);
    if (!end) return fail(end.error());
    ends.push_back(std::move(*end));
  }
  std::vector<std::size_t> order(dates.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return ends[a] < ends[b]; });
  std::vector<std::string> sorted_ends;
  for (std::size_t k : order) sorted_ends.push_back(ends[k]);

  // The movements since the earliest end, each item's in time order, with
  // how many of the ends (in time order) it is at or after: it counts
  // against day k's stock when that number is above k.
  struct Moved {
    double change;
    std::optional<double> cost_before;
    std::size_t ends_passed;
  };
  std::vector<Moved> moved;
  std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> moved_of;
  {
    auto statement = db.prepare(
        "SELECT s.item_id, s.created_at, s.change, coalesce(ms.cost_before, mm.unit_cost) "
        "FROM stock_log s LEFT JOIN movement_state ms ON ms.movement_id = s.id "
        "LEFT JOIN movement_money mm ON mm.movement_id = s.id "
        "WHERE s.item_id IS NOT NULL AND s.created_at >= ?1 "
        "ORDER BY s.item_id, s.created_at, s.id");
    if (!statement) return fail(statement.error());
    statement->bind(1, std::string_view(sorted_ends.front()));
    for (;;) {
      auto has_row = statement->step();
      if (!has_row) return fail(has_row.error());
      if (!*has_row) break;
      RowReader row(*statement);
      const std::int64_t item = row.integer(0);
      const std::string_view time = row.text(1);
      const std::size_t passed = static_cast<std::size_t>(
          std::upper_bound(sorted_ends.begin(), sorted_ends.end(), time,
                           [](std::string_view t, const std::string& end) { return t < end; }) -
          sorted_ends.begin());
      moved.push_back({row.number(2), row.optional_number(3), passed});
      if (!row.ok()) return fail(row.error());
      auto [range, added] = moved_of.try_emplace(item, moved.size() - 1, moved.size());
      if (!added) range->second.second = moved.size();
    }
  }

  // As stock_at works each day out, item by item in the same order, so that
  // the totals are the same to the last bit.
  std::vector<double> totals(dates.size(), 0.0);
  auto items =
      db.prepare("SELECT id, quantity, unit_cost, created_at FROM inventory ORDER BY name, id");
  if (!items) return fail(items.error());
  for (;;) {
    auto has_row = items->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*items);
    const std::int64_t id = row.integer(0);
    const std::optional<double> quantity = row.optional_number(1);
    const std::optional<double> cost = row.optional_number(2);
    const std::optional<std::string_view> created = row.optional_text(3);
    if (!row.ok()) return fail(row.error());
    const auto found = moved_of.find(id);
    std::size_t first = 0, last = 0;
    if (found != moved_of.end()) std::tie(first, last) = found->second;
    for (std::size_t k = 0; k < sorted_ends.size(); ++k) {
      if (created && !(*created < sorted_ends[k])) continue;
      while (first < last && moved[first].ends_passed <= k) ++first;
      double since = 0;
      for (std::size_t m = first; m < last; ++m) since += moved[m].change;
      const double then = quantity ? *quantity - since : 0;
      const double cost_then =
          (first < last ? moved[first].cost_before : std::nullopt).value_or(cost.value_or(0));
      if (then != 0) totals[order[k]] += then * cost_then;
    }
  }
  for (std::size_t k = 0; k < dates.size(); ++k) {
    out.begin_object();
    out.key("date").value(dates[k]);
    out.key("total_value").value(cents(totals[k]));
    out.end_object();
  }
  out.end_array();
  return out.take();
}

Result<std::string> sales_report(sql::Connection& db, const std::string& from,
                                 const std::string& to) {
  if (auto day = check_day(db, from); !day) return fail(day.error());
  if (auto day = check_day(db, to); !day) return fail(day.error());
  auto transaction = sql::Transaction::begin_read(db);
  if (!transaction) return fail(transaction.error());
  auto start = local_day_start(db, from, 0);
  if (!start) return fail(start.error());
  auto end = local_day_start(db, to, 1);
  if (!end) return fail(end.error());
  // A sale is a movement with a price; a reversal or undo of one carries
  // its price with the opposite change, so the two net out.
  auto statement = db.prepare(
      "SELECT i.id, i.name, i.sku, i.category, total(-s.change), total(-s.change * m.price), "
      "total(-s.change * coalesce(m.unit_cost, 0)) "
      "FROM stock_log s JOIN movement_money m ON m.movement_id = s.id "
      "JOIN inventory i ON i.id = s.item_id "
      "WHERE s.created_at >= ?1 AND s.created_at < ?2 AND m.price IS NOT NULL "
      "GROUP BY s.item_id ORDER BY i.name, i.id");
  if (!statement) return fail(statement.error());
  statement->bind(1, std::string_view(*start)).bind(2, std::string_view(*end));
  JsonWriter out;
  out.begin_object();
  out.key("rows").begin_array();
  double units = 0, revenue = 0, cost = 0;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    const double sold = row.number(4);
    const double earned = cents(row.number(5));
    const double paid = cents(row.number(6));
    if (!row.ok()) return fail(row.error());
    // A sale taken back whole leaves nothing to show.
    if (sold == 0 && earned == 0 && paid == 0) continue;
    out.begin_object();
    out.key("id").value(row.integer(0));
    out.key("name").value(row.text(1));
    out.key("sku").value(row.text(2));
    out.key("category").value(row.text(3));
    out.key("units").value(sold);
    out.key("revenue").value(earned);
    out.key("cost").value(paid);
    out.key("margin").value(cents(earned - paid));
    out.end_object();
    units += sold;
    revenue += earned;
    cost += paid;
  }
  out.end_array();
  out.key("totals").begin_object();
  out.key("units").value(units);
  out.key("revenue").value(cents(revenue));
  out.key("cost").value(cents(cost));
  out.key("margin").value(cents(cents(revenue) - cents(cost)));
  out.end_object();
  if (auto recorded = write_costs_from(db, out); !recorded) return fail(recorded.error());
  out.end_object();
  return out.take();
}

Result<std::string> slow_movers(sql::Connection& db, std::int64_t days) {
  if (days < 1 || days > 1000000) return fail("days must be a whole number of at least 1");
  auto transaction = sql::Transaction::begin_read(db);
  if (!transaction) return fail(transaction.error());
  // A sale on one of the last `days` local days is one on or after the
  // start of the first of them.
  auto first_day = local_today(db, static_cast<int>(days - 1));
  if (!first_day) return fail(first_day.error());
  auto since = local_day_start(db, *first_day, 0);
  if (!since) return fail(since.error());
  // An item's last sale is its newest out-movement with a price that was
  // neither reversed nor undone. Only its time is answered, so sales of the
  // same second need no order among them: the item's time index is read
  // backwards and the first sale found is the answer, with no sorting per item.
  auto statement = db.prepare(
      "SELECT i.id, i.name, i.sku, i.quantity, coalesce(i.unit_cost, 0), "
      "(SELECT s.created_at FROM stock_log s JOIN movement_money m ON m.movement_id = s.id "
      "  WHERE s.item_id = i.id AND s.change < 0 AND m.price IS NOT NULL "
      "  AND NOT EXISTS (SELECT 1 FROM movement_link l WHERE l.reverses = s.id) "
      "  AND NOT EXISTS (SELECT 1 FROM movement_link c WHERE c.movement_id = s.id) "
      "  ORDER BY s.created_at DESC LIMIT 1) AS last_sale "
      "FROM inventory i WHERE i.quantity > 0");
  if (!statement) return fail(statement.error());
  struct Row {
    std::int64_t id;
    std::string name, sku;
    double quantity, value;
    std::optional<std::string> last_sale;
  };
  std::vector<Row> rows;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    const auto last = row.optional_text(5);
    if (!last || *last < *since) {
      const double quantity = row.number(3);
      rows.push_back({row.integer(0), std::string(row.text(1)), std::string(row.text(2)), quantity,
                      stock_value(quantity, row.number(4)),
                      last ? std::optional<std::string>(std::string(*last)) : std::nullopt});
    }
    if (!row.ok()) return fail(row.error());
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.name < b.name;
  });
  JsonWriter out;
  out.begin_array();
  for (const Row& row : rows) {
    out.begin_object();
    out.key("id").value(row.id);
    out.key("name").value(row.name);
    out.key("sku").value(row.sku);
    out.key("quantity").value(row.quantity);
    out.key("value").value(row.value);
    value_or_null(out, "last_sale",
                  row.last_sale ? std::optional<std::string_view>(*row.last_sale) : std::nullopt);
    out.end_object();
  }
  out.end_array();
  return out.take();
}

Result<std::string> stock_ageing(sql::Connection& db) {
  auto transaction = sql::Transaction::begin_read(db);
  if (!transaction) return fail(transaction.error());
  // Stock that came in at or after bounds[b] is at most 30, 60, 90 days old
  // (local days); before the last, over 90.
  constexpr std::array<int, 3> kLimits = {30, 60, 90};
  std::array<std::string, 3> bounds;
  for (std::size_t b = 0; b < kLimits.size(); ++b) {
    auto day = local_today(db, kLimits[b]);
    if (!day) return fail(day.error());
    auto start = local_day_start(db, *day, 0);
    if (!start) return fail(start.error());
    bounds[b] = std::move(*start);
  }
  const auto bucket_of = [&](std::optional<std::string_view> time) -> std::size_t {
    if (!time) return kLimits.size();
    std::size_t b = 0;
    while (b < bounds.size() && *time < bounds[b]) ++b;
    return b;
  };

  // Corrections are few: a reversed receipt did not stay, and a correction
  // that puts stock back brought nothing new in.
  std::unordered_set<std::int64_t> corrected;
  {
    auto links = db.prepare("SELECT movement_id, reverses FROM movement_link");
    if (!links) return fail(links.error());
    for (;;) {
      auto has_row = links->step();
      if (!has_row) return fail(has_row.error());
      if (!*has_row) break;
      RowReader row(*links);
      corrected.insert(row.integer(0));
      corrected.insert(row.integer(1));
      if (!row.ok()) return fail(row.error());
    }
  }
  // Items in stock and every item's receipts, both by item from the
  // highest id down, the receipts newest first within an item.
  auto items = db.prepare(
      "SELECT id, quantity, coalesce(unit_cost, 0), created_at FROM inventory "
      "WHERE quantity > 0 ORDER BY id DESC");
  if (!items) return fail(items.error());
  auto ins = db.prepare(
      "SELECT item_id, created_at, change, id FROM stock_log "
      "WHERE item_id IS NOT NULL AND change > 0 ORDER BY item_id DESC, created_at DESC");
  if (!ins) return fail(ins.error());
  auto in_row = ins->step();
  if (!in_row) return fail(in_row.error());

  std::array<double, 4> quantity{}, value{};
  double total = 0;
  for (;;) {
    auto has_item = items->step();
    if (!has_item) return fail(has_item.error());
    if (!*has_item) break;
    RowReader item(*items);
    const std::int64_t id = item.integer(0);
    const double on_hand = item.number(1);
    const double cost = item.number(2);
    const std::size_t made = bucket_of(item.optional_text(3));
    if (!item.ok()) return fail(item.error());
    total += on_hand * cost;
    double left = on_hand;
    while (*in_row) {
      RowReader in(*ins);
      const std::int64_t of = in.integer(0);
      if (!in.ok()) return fail(in.error());
      if (of < id) break;
      if (of == id && left > 0 && !corrected.contains(in.integer(3))) {
        const double taken = std::min(left, in.number(2));
        const std::size_t b = bucket_of(in.optional_text(1));
        quantity[b] += taken;
        value[b] += taken * cost;
        left -= taken;
      }
      if (!in.ok()) return fail(in.error());
      in_row = ins->step();
      if (!in_row) return fail(in_row.error());
    }
    // What its receipts do not account for came with the item itself.
    if (left > 0) {
      quantity[made] += left;
      value[made] += left * cost;
    }
  }

  // Each bucket's value is the rounded running total less the one before,
  // so the buckets add up to the total to the cent.
  JsonWriter out;
  out.begin_object();
  out.key("buckets").begin_array();
  double running = 0, shown = 0;
  for (std::size_t b = 0; b < quantity.size(); ++b) {
    running += value[b];
    const double upto = b + 1 == quantity.size() ? cents(total) : cents(running);
    out.begin_object();
    out.key("from_days").value(static_cast<std::int64_t>(b == 0 ? 0 : kLimits[b - 1] + 1));
    out.key("to_days");
    if (b < kLimits.size()) {
      out.value(static_cast<std::int64_t>(kLimits[b]));
    } else {
      out.null();
    }
    out.key("quantity").value(quantity[b]);
    out.key("value").value(cents(upto - shown));
    out.end_object();
    shown = upto;
  }
  out.end_array();
  out.key("total_value").value(cents(total));
  out.end_object();
  return out.take();
}

}  // namespace corvantis::reports
