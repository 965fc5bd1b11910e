
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_writer.hpp"
#include "base/number_range.hpp"
#include "base/text.hpp"
#include "count/count_commands.hpp"
#include "store/records.hpp"
#include "store/row_reader.hpp"
#include "store/stock_log.hpp"
#include "store/value_rules.hpp"

namespace corvantis {

namespace {

constexpr const char* kBadCount = schema::kCountedQuantity.refusal;

Result<void> empty_draft(sql::Connection& db) {
  return db.exec("DELETE FROM count_draft_line; DELETE FROM count_draft;");
}

struct CountedLine {
  std::int64_t item_id = 0;
  double counted = 0;
  bool item_exists = false;
  double on_hand = 0;
  // The quantity on hand when the line was counted; none in older drafts.
  std::optional<double> on_hand_at_count;
  double unit_cost = 0;
};

// Every line of the draft beside its item's stored quantity, in draft order.
Result<std::vector<CountedLine>> read_draft_against_stock(sql::Connection& db) {
  auto select = db.prepare(
      "SELECT l.item_id, l.counted, i.id IS NOT NULL, i.quantity, i.unit_cost, "
      "l.on_hand_at_count "
      "FROM count_draft_line l "
      "LEFT JOIN inventory i ON i.id = l.item_id ORDER BY l.seq");
  if (!select) return fail(select.error());
  std::vector<CountedLine> lines;
  for (;;) {
    auto has_row = select->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*select);
    CountedLine line;
    line.item_id = row.integer(0);
    line.counted = row.number(1);
    line.item_exists = row.integer(2) != 0;
    line.on_hand = row.number(3);
    line.unit_cost = row.number(4);
    line.on_hand_at_count = row.optional_number(5);
    if (!row.ok()) return fail(row.error());
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

CountBooking book_counted_line(double counted, std::optional<double> on_hand_at_count,
                               double on_hand) {
  // What the count found differs from what the stock was when counting, by
  // counted - on_hand_at_count; movements since are kept on top of that. A
  // line of an older draft is measured against the stock now.
  const double change = counted - on_hand_at_count.value_or(on_hand);
  return {change, on_hand + change};
}

namespace commands {

Result<std::string> get_count(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    auto header = db.prepare("SELECT started FROM count_draft WHERE id=1");
    if (!header) return fail(header.error());
    auto has_header = header->step();
    if (!has_header) return fail(has_header.error());
    JsonWriter started;
    if (*has_header) {
      RowReader row(*header);
      const auto text = row.optional_text(0);
      if (!row.ok()) return fail(row.error());
      if (text) {
        started.value(*text);
      } else {
        started.null();
      }
    } else {
      started.null();
    }

    auto lines =
        db.prepare("SELECT item_id, counted, on_hand_at_count FROM count_draft_line ORDER BY seq");
    if (!lines) return fail(lines.error());
    auto array = json_array_of_rows(*lines, [](JsonWriter& out, RowReader& row) {
      out.begin_object();
      out.key("id").value(row.integer(0));
      out.key("counted").value(row.number(1));
      out.key("on_hand_at_count");
      if (const auto at = row.optional_number(2)) {
        out.value(*at);
      } else {
        out.null();
      }
      out.end_object();
    });
    if (!array) return fail(array.error());
    return "{\"started\":" + started.take() + ",\"lines\":" + *array + "}";
  });
}

Result<std::string> set_count(Store& store, std::int64_t id, double counted) {
  if (!schema::kCountedQuantity.allows(counted)) return fail(kBadCount);
  if (id <= 0) return fail(kNoSuchItem);
  // -0 would be stored and shown as "-0".
  if (counted == 0) counted = 0;
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    auto item = db.prepare("SELECT quantity, unit_cost FROM inventory WHERE id=?1");
    if (!item) return fail(item.error());
    auto exists = item->bind(1, id).step();
    if (!exists) return fail(exists.error());
    if (!*exists) return fail(kNoSuchItem);
    // A count the apply could not value is refused now, not at the apply.
    RowReader row(*item);
    const double on_hand = row.number(0);
    const double cost = row.number(1);
    if (!row.ok()) return fail(row.error());
    if (auto range = check_in_range(stock_value(counted, cost), "counted stock value"); !range) {
      return fail(range.error());
    }
    item->reset();

    if (auto opened = db.exec("INSERT OR IGNORE INTO count_draft (id) VALUES (1)"); !opened) {
      return fail(opened.error());
    }
    auto line = db.prepare(
        "INSERT INTO count_draft_line (item_id, counted, on_hand_at_count) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(item_id) DO UPDATE SET counted=excluded.counted, "
        "on_hand_at_count=CASE WHEN counted IS excluded.counted THEN on_hand_at_count "
        "ELSE excluded.on_hand_at_count END");
    if (!line) return fail(line.error());
    if (auto done = line->bind(1, id).bind(2, counted).bind(3, on_hand).run(); !done) {
      return fail(done.error());
    }
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return std::string(kJsonNull);
  });
}

Result<std::string> remove_count_line(Store& store, std::int64_t id) {
  return store.locked([id](sql::Connection& db) -> Result<std::string> {
    auto statement = db.prepare("DELETE FROM count_draft_line WHERE item_id=?1");
    if (!statement) return fail(statement.error());
    if (auto done = statement->bind(1, id).run(); !done) return fail(done.error());
    return std::string(kJsonNull);
  });
}

Result<std::string> discard_count(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    if (auto emptied = empty_draft(db); !emptied) return fail(emptied.error());
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return std::string(kJsonNull);
  });
}

// Books every difference and empties the draft in one transaction: a crash
// at any point leaves either all of it done or none of it, with the draft
// still there to apply again.
Result<std::string> apply_count(Store& store, const std::string& reference) {
  const std::string reason = reason_with_reference("Stock count", reference);
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    // Read whole before writing, so no update runs under an open read of
    // the same table.
    auto lines = read_draft_against_stock(db);
    if (!lines) return fail(lines.error());

    auto update =
        db.prepare("UPDATE inventory SET quantity=?1, updated_at=datetime('now') WHERE id=?2");
    if (!update) return fail(update.error());
    auto insert = db.prepare(kInsertMovement);
    if (!insert) return fail(insert.error());

    std::int64_t changed = 0;
    std::int64_t unchanged = 0;
    std::int64_t skipped = 0;
    // What was booked, line by line, for the page's count report.
    struct Booked {
      std::int64_t id;
      double counted;
      CountBooking booking;
      double unit_cost;
    };
    std::vector<Booked> booked;
    for (const CountedLine& line : *lines) {
      if (!line.item_exists) {
        ++skipped;
        continue;
      }
      const CountBooking booking =
          book_counted_line(line.counted, line.on_hand_at_count, line.on_hand);
      if (booking.change == 0) {
        ++unchanged;
        continue;
      }
      // A count far from a huge stored quantity, or a count whose value at
      // cost overflows, would store a number that is not finite.
      const double change = booking.change;
      if (auto range = check_stock_numbers(booking.quantity, line.unit_cost).and_then([&] {
            return check_in_range(change, "change");
          });
          !range) {
        return fail(range.error());
      }
      update->reset();
      if (auto done = update->bind(1, booking.quantity).bind(2, line.item_id).run(); !done) {
        return fail(done.error());
      }
      insert->reset();
      insert->bind(1, line.item_id).bind(2, change).bind(3, reason);
      if (auto done = insert->run(); !done) return fail(done.error());
      ++changed;
      booked.push_back({line.item_id, line.counted, booking, line.unit_cost});
    }
    if (auto emptied = empty_draft(db); !emptied) return fail(emptied.error());
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());

    JsonWriter out;
    out.begin_object();
    out.key("changed").value(changed);
    out.key("unchanged").value(unchanged);
    out.key("skipped").value(skipped);
    // The lines whose stock changed, in draft order: {id, counted, change,
    // quantity (after), unit_cost}.
    out.key("lines").begin_array();
    for (const Booked& line : booked) {
      out.begin_object();
      out.key("id").value(line.id);
      out.key("counted").value(line.counted);
      out.key("change").value(line.booking.change);
      out.key("quantity").value(line.booking.quantity);
      out.key("unit_cost").value(line.unit_cost);
      out.end_object();
    }
    out.end_array();
    out.end_object();
    return out.take();
  });
}

}  // namespace commands

}  // namespace corvantis
