#include "import/import.hpp"

#include <array>
#include <optional>
#include <unordered_map>

#include "base/json_writer.hpp"
#include "base/number_range.hpp"
#include "base/text.hpp"
#include "store/item_statements.hpp"
#include "store/row_reader.hpp"
#include "store/stock_log.hpp"

namespace corvantis::import {

namespace {

constexpr std::size_t kErrorsShown = 100;
constexpr std::size_t kSampleRows = 20;

// Which of the store's items each key finds: the trimmed SKU, or for items
// without one, the trimmed name. Keys are views into the items' texts.
struct Index {
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_sku;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
};

Result<std::vector<ItemInput>> load_items(sql::Connection& db) {
  auto statement = db.prepare(std::string("SELECT ") + kItemColumns + " FROM inventory");
  if (!statement) return fail(statement.error());
  std::vector<ItemInput> items;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    ItemInput item;
    item.id = row.integer(0);
    item.name = row.text(1);
    item.sku = row.text(2);
    item.category = row.text(3);
    item.quantity = row.number(4);
    item.unit_cost = row.number(5);
    item.unit_price = row.number(6);
    item.low_stock = row.number(7);
    item.supplier = row.text(8);
    item.notes = row.text(9);
    if (!row.ok()) return fail(row.error());
    items.push_back(std::move(item));
  }
  return items;
}

Index index_items(const std::vector<ItemInput>& items) {
  Index index;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view sku = trim_white_space(items[i].sku);
    if (!sku.empty()) {
      index.by_sku[sku].push_back(i);
    } else {
      index.by_name[trim_white_space(items[i].name)].push_back(i);
    }
  }
  return index;
}

ItemView view_of(const ItemInput& item) {
  return ItemView{item.id,        item.name,       item.sku,       item.category, item.quantity,
                  item.unit_cost, item.unit_price, item.low_stock, item.supplier, item.notes};
}

std::string_view& text_of(ItemView& item, Field field) {
  switch (field) {
    case Field::name:
      return item.name;
    case Field::sku:
      return item.sku;
    case Field::category:
      return item.category;
    case Field::supplier:
      return item.supplier;
    default:
      return item.notes;
  }
}

double& number_of(ItemView& item, Field field) {
  switch (field) {
    case Field::quantity:
      return item.quantity;
    case Field::unit_cost:
      return item.unit_cost;
    case Field::unit_price:
      return item.unit_price;
    default:
      return item.low_stock;
  }
}

// The values one row gives, field by field; a blank cell or a column the
// file does not have gives none.
struct RowValues {
  std::array<std::optional<std::string_view>, kFieldCount> text;
  std::array<std::optional<double>, kFieldCount> number;
};

std::string at_line(std::int64_t line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

// Reads the row's cells; the first number that does not read fails it.
Result<RowValues> read_row(const csv::Record& record, const std::vector<Column>& columns,
                           bool decimal_comma) {
  RowValues values;
  for (std::size_t c = 0; c < columns.size() && c < record.fields.size(); ++c) {
    if (!columns[c].field) continue;
    const Field field = *columns[c].field;
    const std::size_t f = static_cast<std::size_t>(field);
    const std::string_view cell = record.fields[c];
    if (is_number_field(field)) {
      auto number = read_number(cell, columns[c].header, decimal_comma);
      if (!number) return fail(at_line(record.line, number.error()));
      values.number[f] = *number;
    } else if (!is_blank(cell)) {
      values.text[f] = cell;
    }
  }
  return values;
}

// Sets what the row gives on item; answers whether anything differs.
bool merge(ItemView& item, const RowValues& values) {
  bool changed = false;
  for (std::size_t f = 0; f < kFieldCount; ++f) {
    const auto field = static_cast<Field>(f);
    if (values.text[f] && text_of(item, field) != *values.text[f]) {
      text_of(item, field) = *values.text[f];
      changed = true;
    }
    if (values.number[f] && number_of(item, field) != *values.number[f]) {
      number_of(item, field) = *values.number[f];
      changed = true;
    }
  }
  return changed;
}

Result<void> check_numbers(const ItemView& item) {
  return check_stock_numbers(item.quantity, item.unit_cost)
      .and_then([&] { return check_in_range(item.unit_price, "unit price"); })
      .and_then([&] { return check_in_range(item.low_stock, "low stock"); });
}

// Plans one row; errors are left in row.error.
class Planner {
 public:
  Planner(const std::vector<ItemInput>& items, const std::vector<Column>& columns,
          bool decimal_comma)
      : m_items(items),
        m_index(index_items(items)),
        m_columns(columns),
        m_decimal_comma(decimal_comma) {}

  PlannedRow plan(const csv::Record& record) {
    PlannedRow row;
    row.line = record.line;
    if (!record.error.empty()) return failed(row, record.error);
    auto values = read_row(record, m_columns, m_decimal_comma);
    if (!values) return failed(row, values.error());

    const auto& sku = values->text[static_cast<std::size_t>(Field::sku)];
    const auto& name = values->text[static_cast<std::size_t>(Field::name)];
    const bool by_sku = sku.has_value();
    if (!by_sku && !name) return failed(row, at_line(row.line, "a new item needs a name"));
    const std::string_view key = trim_white_space(by_sku ? *sku : *name);

    auto& seen = by_sku ? m_seen_sku : m_seen_name;
    const auto [first, is_new_key] = seen.emplace(key, row.line);
    if (!is_new_key) {
      return failed(row, at_line(row.line, std::string(by_sku ? "same SKU" : "same name") +
                                               " as line " + std::to_string(first->second)));
    }

    const auto& index = by_sku ? m_index.by_sku : m_index.by_name;
    const auto found = index.find(key);
    const std::size_t matches = found == index.end() ? 0 : found->second.size();
    if (matches > 1) {
      return failed(
          row, at_line(row.line, std::to_string(matches) + " items have the " +
                                     (by_sku ? "SKU \"" : "name \"") + std::string(key) + "\""));
    }

    if (matches == 0) {
      if (!name || is_blank(*name)) {
        return failed(row, at_line(row.line, "a new item needs a name"));
      }
      merge(row.item, *values);
      row.action = Action::create;
    } else {
      const ItemInput& stored = m_items[found->second.front()];
      row.item = view_of(stored);
      if (!merge(row.item, *values)) {
        row.action = Action::unchanged;
        return row;
      }
      row.action = Action::update;
      row.quantity_change = row.item.quantity - stored.quantity;
      if (auto change = check_in_range(row.quantity_change, "the quantity change"); !change) {
        return failed(row, at_line(row.line, change.error()));
      }
    }
    if (auto range = check_numbers(row.item); !range) {
      return failed(row, at_line(row.line, range.error()));
    }
    return row;
  }

 private:
  static PlannedRow failed(PlannedRow& row, std::string error) {
    row.action = Action::error;
    row.error = std::move(error);
    return std::move(row);
  }

  const std::vector<ItemInput>& m_items;
  Index m_index;
  const std::vector<Column>& m_columns;
  bool m_decimal_comma;
  // Keys met so far in the file (views into it), with their lines.
  std::unordered_map<std::string_view, std::int64_t> m_seen_sku;
  std::unordered_map<std::string_view, std::int64_t> m_seen_name;
};

std::string_view action_text(Action action) {
  switch (action) {
    case Action::create:
      return "create";
    case Action::update:
      return "update";
    case Action::unchanged:
      return "unchanged";
    default:
      return "error";
  }
}

}  // namespace

Result<Plan> plan_import(sql::Connection& db, std::string_view text) {
  auto table = csv::read_table(text);
  if (!table) return fail(table.error());
  auto columns = map_columns(table->header.fields);
  if (!columns) return fail(columns.error());
  auto items = load_items(db);
  if (!items) return fail(items.error());

  Plan plan;
  plan.table = std::move(*table);
  plan.stored = std::move(*items);
  plan.columns = std::move(*columns);
  // Spreadsheets that separate fields with semicolons write decimal commas.
  Planner planner(plan.stored, plan.columns, plan.table.delimiter == ';');
  plan.rows.reserve(plan.table.records.size());
  for (const csv::Record& record : plan.table.records) {
    PlannedRow row = planner.plan(record);
    switch (row.action) {
      case Action::create:
        ++plan.created;
        break;
      case Action::update:
        ++plan.updated;
        break;
      case Action::unchanged:
        ++plan.unchanged;
        break;
      case Action::error:
        ++plan.errors;
        break;
    }
    plan.rows.push_back(std::move(row));
  }
  return plan;
}

std::string preview_json(const Plan& plan) {
  JsonWriter out;
  out.begin_object();
  out.key("rows").value(static_cast<std::int64_t>(plan.rows.size()));
  out.key("create").value(static_cast<std::int64_t>(plan.created));
  out.key("update").value(static_cast<std::int64_t>(plan.updated));
  out.key("unchanged").value(static_cast<std::int64_t>(plan.unchanged));
  out.key("columns").begin_array();
  for (const Column& column : plan.columns) {
    out.begin_object();
    out.key("header").value(column.header);
    out.key("field");
    if (column.field) {
      out.value(field_key(*column.field));
    } else {
      out.null();
    }
    out.end_object();
  }
  out.end_array();
  out.key("errors").begin_array();
  std::size_t shown = 0;
  for (const PlannedRow& row : plan.rows) {
    if (row.action != Action::error || shown == kErrorsShown) continue;
    ++shown;
    out.begin_object();
    out.key("line").value(row.line);
    out.key("message").value(row.error);
    out.end_object();
  }
  out.end_array();
  out.key("more_errors").value(static_cast<std::int64_t>(plan.errors - shown));
  // The first rows as the file gives them: each mapped cell's text.
  out.key("sample").begin_array();
  for (std::size_t r = 0; r < plan.rows.size() && r < kSampleRows; ++r) {
    const csv::Record& record = plan.table.records[r];
    out.begin_object();
    out.key("line").value(record.line);
    out.key("action").value(action_text(plan.rows[r].action));
    for (std::size_t c = 0; c < plan.columns.size(); ++c) {
      if (!plan.columns[c].field) continue;
      out.key(field_key(*plan.columns[c].field));
      out.value(c < record.fields.size() ? record.fields[c] : std::string_view());
    }
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

Result<void> apply_plan(sql::Connection& db, const Plan& plan, const std::string& reason) {
  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  auto insert = db.prepare(kInsertItem);
  if (!insert) return fail(insert.error());
  auto update = db.prepare(kUpdateItem);
  if (!update) return fail(update.error());
  auto movement = db.prepare(kInsertMovement);
  if (!movement) return fail(movement.error());

  for (const PlannedRow& row : plan.rows) {
    if (row.action != Action::create && row.action != Action::update) continue;
    sql::Statement& statement = row.action == Action::create ? *insert : *update;
    const ItemView& item = row.item;
    statement.reset();
    // The texts live in the plan (and its text) until the plan is done.
    statement.bind_borrowed(1, item.name)
        .bind_borrowed(2, item.sku)
        .bind_borrowed(3, item.category)
        .bind(4, item.quantity)
        .bind(5, item.unit_cost)
        .bind(6, item.unit_price)
        .bind(7, item.low_stock)
        .bind_borrowed(8, item.supplier)
        .bind_borrowed(9, item.notes);
    if (row.action == Action::update) statement.bind(10, item.id);
    if (auto done = statement.run(); !done) return fail(done.error());
    if (row.action == Action::update && row.quantity_change != 0) {
      movement->reset();
      movement->bind(1, item.id).bind(2, row.quantity_change).bind_borrowed(3, reason);
      if (auto done = movement->run(); !done) return fail(done.error());
    }
  }
  return transaction->commit();
}

}  // namespace corvantis::import
