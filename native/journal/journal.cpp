#include "journal/journal.hpp"

#include <cctype>
#include <string_view>
#include <vector>

#include "base/json_writer.hpp"
#include "base/large_buffer.hpp"
#include "export/csv_writer.hpp"
#include "store/row_reader.hpp"

namespace corvantis::journal {

namespace {

// A day of the calendar written YYYY-MM-DD: "2026-02-30" has the shape but
// is no day, and compared as text it would match nothing or the wrong days.
bool is_day(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0UL, 1UL, 2UL, 3UL, 5UL, 6UL, 8UL, 9UL}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool is_two_digits(std::string_view text) {
  return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1]));
}

// YYYY-MM-DD HH:MM:SS, the form the store's times are kept in.
bool is_time(std::string_view text) {
  if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
  return is_day(text.substr(0, 10)) && is_two_digits(text.substr(11, 2)) &&
         is_two_digits(text.substr(14, 2)) && is_two_digits(text.substr(17, 2));
}

// A LIKE pattern that finds text anywhere, its wildcards taken literally.
std::string contains_pattern(const std::string& text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// The WHERE clause for a filter over stock_log s, and the values bound to
// its parameters in order. The item's name and SKU are matched once per
// item, not joined to every movement.
struct Where {
  std::string clause;
  std::vector<std::int64_t> integers;  // bound first
  std::vector<std::string> texts;      // then these
  bool reads_reason = false;
};

// How the dates choose the movements' index: by_time reads the time index's
// range (quick for a short period), otherwise the dates are only checked in
// whatever index the query reads.
enum class Dates { by_time, checked };

// How a text is looked for in the reasons: each movement's reason read in
// turn, or the few distinct reasons found with one step of the reason index
// each, the text looked for in those, and the movements of the ones that
// hold it read from that index.
enum class Reasons { each_movement, distinct };

// The distinct reasons of the movements as r(reason), in the reason index's
// order, ending with a NULL.
constexpr const char* kDistinctReasons =
    "WITH RECURSIVE r(reason) AS (SELECT min(reason) FROM stock_log UNION ALL "
    "SELECT (SELECT min(reason) FROM stock_log WHERE reason > r.reason) FROM r "
    "WHERE r.reason IS NOT NULL";

// Up to this many distinct reasons are stepped through; with more, reading
// every movement costs less than a step per reason.
constexpr int kFewReasons = 2000;

Result<bool> has_few_reasons(sql::Connection& db) {
  auto statement =
      db.prepare(std::string(kDistinctReasons) + " LIMIT " + std::to_string(kFewReasons + 1) +
                 ") SELECT count(*) FROM r WHERE reason IS NOT NULL");
  if (!statement) return fail(statement.error());
  auto has_row = statement->step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return false;
  RowReader row(*statement);
  const std::int64_t distinct = row.integer(0);
  if (!row.ok()) return fail(row.error());
  return distinct <= kFewReasons;
}

Where where_of(const MovementFilter& filter, Dates dates = Dates::by_time,
               Reasons reasons = Reasons::each_movement) {
  Where where;
  std::vector<std::string> parts;
  int index = 0;
  const auto next = [&] { return "?" + std::to_string(++index); };
  const char* time = dates == Dates::by_time ? "s.created_at" : "+s.created_at";
  if (filter.item) {
    parts.push_back("s.item_id = " + next());
    where.integers.push_back(*filter.item);
  }
  if (!filter.from.empty()) {
    parts.push_back(std::string(time) + " >= " + next());
    where.texts.push_back(filter.from);
  }
  if (!filter.to.empty()) {
    // A day includes all of it; a time, up to and including that second.
    if (is_time(filter.to)) {
      parts.push_back(std::string(time) + " <= " + next());
    } else {
      parts.push_back(std::string(time) + " < date(" + next() + ", '+1 day')");
    }
    where.texts.push_back(filter.to);
  }
  if (!filter.text.empty()) {
    const std::string p = next();
    where.texts.push_back(contains_pattern(filter.text));
    std::vector<std::string> patterns = {p};
    for (const std::string& word : filter.reason_words) {
      patterns.push_back(next());
      where.texts.push_back(contains_pattern(word));
    }
    const auto holds = [&](const std::string& column) {
      std::string any;
      for (const std::string& pattern : patterns) {
        any += (any.empty() ? "" : " OR ") + column + " LIKE " + pattern + " ESCAPE '\\'";
      }
      return "(" + any + ")";
    };
    const std::string in_reason = reasons == Reasons::distinct
                                      ? "s.reason IN (" + std::string(kDistinctReasons) +
                                            ") SELECT reason FROM r WHERE " + holds("reason") + ")"
                                      : holds("s.reason");
    parts.push_back("(s.item_id IN (SELECT id FROM inventory WHERE name LIKE " + p +
                    " ESCAPE '\\' OR sku LIKE " + p + " ESCAPE '\\') OR " + in_reason + ")");
    where.reads_reason = true;
  }
  if (filter.direction == "in") parts.push_back("s.change > 0");
  if (filter.direction == "out") parts.push_back("s.change < 0");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    where.clause += (i == 0 ? " WHERE " : " AND ") + parts[i];
  }
  return where;
}

// Binds the filter's values; the first parameter after them is answered.
int bind_where(sql::Statement& statement, const Where& where) {
  int index = 0;
  for (std::int64_t value : where.integers) statement.bind(++index, value);
  for (const std::string& value : where.texts) statement.bind(++index, std::string_view(value));
  return index + 1;
}

// The columns of a movement row, read from the movements s named in between.
constexpr const char* kRowColumns =
    "SELECT s.id, s.item_id, i.name, i.sku, s.change, s.reason, s.created_at, l.reverses, "
    "r.movement_id, i.unit_cost, l.kind, m.unit_cost, m.price FROM ";
constexpr const char* kRowJoins =
    " LEFT JOIN inventory i ON i.id = s.item_id "
    "LEFT JOIN movement_link l ON l.movement_id = s.id "
    "LEFT JOIN movement_link r ON r.reverses = s.id "
    "LEFT JOIN movement_money m ON m.movement_id = s.id";

constexpr const char* kNewestFirst = " ORDER BY s.created_at DESC, s.id DESC";

// A period up to this long is totalled from the time index; a longer one,
// or one open at an end, by reading the item index whole, which costs the
// same for any period and needs no sorting.
constexpr int kShortPeriodDays = 31;

bool is_short_period(sql::Connection& db, const MovementFilter& filter) {
  if (filter.from.empty() || filter.to.empty()) return false;
  auto days = db.prepare("SELECT julianday(?2) - julianday(?1)");
  if (!days) return false;
  days->bind(1, std::string_view(filter.from)).bind(2, std::string_view(filter.to));
  auto has_row = days->step();
  if (!has_row || !*has_row) return false;
  RowReader row(*days);
  const double span = row.number(0);
  return row.ok() && span <= kShortPeriodDays;
}

struct Totals {
  std::int64_t count = 0;
  double units_in = 0;
  double units_out = 0;
  double value_in = 0;
  double value_out = 0;
};

// The one row of a totals query: count, units in and out, their values.
Result<Totals> read_totals(sql::Statement& statement) {
  auto has_row = statement.step();
  if (!has_row) return fail(has_row.error());
  Totals totals;
  if (*has_row) {
    RowReader row(statement);
    totals.count = static_cast<std::int64_t>(row.number(0));
    totals.units_in = row.number(1);
    totals.units_out = row.number(2);
    totals.value_in = row.number(3);
    totals.value_out = row.number(4);
    if (!row.ok()) return fail(row.error());
  }
  return totals;
}

// The totals net out corrections: a reversal or undo counts against the
// direction of the movement it reverses, not as a movement of its own, so a
// sale and its reversal add nothing to "out" and nothing to "in". Per item,
// with c the corrections' units (their changes taken positive), that is the
// gross ins and outs each less c. Filtered on one direction, the other
// stays 0.
std::string net_totals(const std::string& direction) {
  const std::string in = direction == "out" ? "0" : "(g.units_in - g.corrected)";
  const std::string out = direction == "in" ? "0" : "(g.units_out - g.corrected)";
  return "SELECT total(g.n), total(" + in + "), total(" + out + "), total(" + in +
         " * coalesce(c.unit_cost, 0)), total(" + out + " * coalesce(c.unit_cost, 0)) FROM (";
}

// Summed per item first, then valued at each item's unit cost: one look-up
// per item rather than per movement.
Result<Totals> totals_of(sql::Connection& db, const Where& where, const std::string& direction) {
  const std::string text = net_totals(direction) +
                           "SELECT s.item_id AS item_id, count(*) AS n, "
                           "total(CASE WHEN s.change > 0 THEN s.change END) AS units_in, "
                           "total(CASE WHEN s.change < 0 THEN -s.change END) AS units_out, "
                           "total(CASE WHEN l.movement_id IS NOT NULL THEN abs(s.change) END) "
                           "AS corrected "
                           "FROM stock_log s LEFT JOIN movement_link l ON l.movement_id = s.id" +
                           where.clause +
                           // With the text looked for, every row is read anyway: in the table's
                           // order, not one look-up per index entry in item order.
                           (where.reads_reason ? " GROUP BY +s.item_id" : " GROUP BY s.item_id") +
                           ") g LEFT JOIN inventory c ON c.id = g.item_id";
  auto statement = db.prepare(text);
  if (!statement) return fail(statement.error());
  bind_where(*statement, where);
  return read_totals(*statement);
}

// Totals over all time, of every movement, its ins or its outs, of one item
// or all: read from movement_total, one row per item, with the few
// movements of no item summed from the item index.
Result<Totals> kept_totals(sql::Connection& db, const MovementFilter& filter) {
  const bool in = filter.direction == "in";
  const bool out = filter.direction == "out";
  // The corrections are few: summed per item from their own table.
  std::string corrections =
      "SELECT s.item_id, 0, 0, 0, total(abs(s.change)) FROM movement_link l "
      "JOIN stock_log s ON s.id = l.movement_id";
  if (in) corrections += " WHERE s.change > 0";
  if (out) corrections += " WHERE s.change < 0";
  if (filter.item) corrections += std::string(in || out ? " AND" : " WHERE") + " s.item_id = ?1";
  corrections += " GROUP BY s.item_id";
  std::string text = net_totals(filter.direction) +
                     "SELECT item_id, total(n) AS n, total(units_in) AS units_in, "
                     "total(units_out) AS units_out, total(corrected) AS corrected FROM ("
                     "SELECT item_id, " +
                     (in    ? "n_in"
                      : out ? "n_out"
                            : "n") +
                     " AS n, " + (out ? "0" : "units_in") + " AS units_in, " +
                     (in ? "0" : "units_out") + " AS units_out, 0 AS corrected FROM movement_total";
  if (filter.item) {
    text += " WHERE item_id = ?1";
  } else {
    text +=
        " UNION ALL SELECT NULL, count(*), total(CASE WHEN s.change > 0 THEN s.change END), "
        "total(CASE WHEN s.change < 0 THEN -s.change END), 0 FROM stock_log s "
        "WHERE s.item_id IS NULL";
    if (in) text += " AND s.change > 0";
    if (out) text += " AND s.change < 0";
  }
  text += " UNION ALL " + corrections +
          ") GROUP BY item_id) g LEFT JOIN inventory c ON c.id = g.item_id";
  auto statement = db.prepare(text);
  if (!statement) return fail(statement.error());
  if (filter.item) statement->bind(1, *filter.item);
  return read_totals(*statement);
}

}  // namespace

Result<void> check_filter(const MovementFilter& filter) {
  for (const std::string* date : {&filter.from, &filter.to}) {
    if (!date->empty() && !is_day(*date) && !is_time(*date)) {
      return fail(*date + " is not a day: a date is written YYYY-MM-DD");
    }
  }
  if (!filter.direction.empty() && filter.direction != "in" && filter.direction != "out" &&
      filter.direction != "all") {
    return fail("The direction is in, out or all");
  }
  return {};
}

Result<std::string> movements_json(sql::Connection& db, const MovementFilter& filter,
                                   std::int64_t offset, std::int64_t limit) {
  if (auto checked = check_filter(filter); !checked) return fail(checked.error());
  const Where where = where_of(filter);
  // One state of the store for the page and its totals.
  auto transaction = sql::Transaction::begin_read(db);
  if (!transaction) return fail(transaction.error());
  const bool all_time = filter.from.empty() && filter.to.empty() && filter.text.empty();
  Reasons reasons = Reasons::each_movement;
  if (!filter.text.empty()) {
    auto few = has_few_reasons(db);
    if (!few) return fail(few.error());
    if (*few) reasons = Reasons::distinct;
  }
  auto totals =
      all_time ? kept_totals(db, filter)
               : totals_of(
                     db,
                     where_of(filter, is_short_period(db, filter) ? Dates::by_time : Dates::checked,
                              reasons),
                     filter.direction);
  if (!totals) return fail(totals.error());

  // The page's movements are picked by their ids alone, which the time index
  // holds, so the rows skipped by the offset are never joined; then those
  // few rows are read whole.
  const std::size_t bound = where.integers.size() + where.texts.size();
  auto statement = db.prepare(
      std::string(kRowColumns) + "(SELECT s.id FROM stock_log s" + where.clause + kNewestFirst +
      " LIMIT ?" + std::to_string(bound + 1) + " OFFSET ?" + std::to_string(bound + 2) +
      ") p CROSS JOIN stock_log s ON s.id = p.id" + kRowJoins + kNewestFirst);
  if (!statement) return fail(statement.error());
  const int next = bind_where(*statement, where);
  statement->bind(next, limit < 0 ? std::int64_t{-1} : limit)
      .bind(next + 1, std::max<std::int64_t>(offset, 0));

  JsonWriter out;
  out.begin_object();
  out.key("rows").begin_array();
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    const auto integer_or_null = [&](const char* key, int column) {
      out.key(key);
      if (auto value = statement->integer(column)) {
        out.value(*value);
      } else {
        out.null();
      }
    };
    out.begin_object();
    out.key("id").value(row.integer(0));
    // A movement of no item (a restored store may hold one) says null.
    integer_or_null("item_id", 1);
    out.key("name").value(row.text(2));
    out.key("sku").value(row.text(3));
    out.key("change").value(row.number(4));
    out.key("reason").value(row.text(5));
    out.key("created_at").value(row.text(6));
    integer_or_null("reverses", 7);
    integer_or_null("reversed_by", 8);
    // The item's unit cost today, which a reversal leaves as it is, and
    // whether the movement is a reversal or an undo.
    out.key("item_unit_cost").value(row.number(9));
    out.key("kind");
    if (auto kind = row.optional_text(10)) {
      out.value(*kind);
    } else {
      out.null();
    }
    // What one unit moved at, and was sold at (null where none).
    for (const auto& [key, column] : {std::pair{"unit_cost", 11}, std::pair{"price", 12}}) {
      out.key(key);
      if (auto value = row.optional_number(column)) {
        out.value(*value);
      } else {
        out.null();
      }
    }
    out.end_object();
    if (!row.ok()) return fail(row.error());
  }
  out.end_array();
  out.key("count").value(totals->count);
  out.key("units_in").value(totals->units_in);
  out.key("units_out").value(totals->units_out);
  out.key("value_in").value(totals->value_in);
  out.key("value_out").value(totals->value_out);
  out.end_object();
  return out.take();
}

Result<std::string> movements_csv(sql::Connection& db, const MovementFilter& filter) {
  if (auto checked = check_filter(filter); !checked) return fail(checked.error());
  const Where where = where_of(filter);
  auto statement = db.prepare(std::string(kRowColumns) + "stock_log s" + kRowJoins + where.clause +
                              kNewestFirst);
  if (!statement) return fail(statement.error());
  bind_where(*statement, where);
  std::string text = "Date,Item,SKU,Change,Reason\r\n";
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    csv::append_text(text, row.text(6));
    text += ',';
    csv::append_text(text, row.text(2));
    text += ',';
    csv::append_text(text, row.text(3));
    text += ',';
    if (!csv::append_number(text, row.number(4))) return fail("A change is not a finite number");
    text += ',';
    csv::append_text(text, row.text(5));
    if (!row.ok()) return fail(row.error());
    text += "\r\n";
  }
  return text;
}

}  // namespace corvantis::journal
