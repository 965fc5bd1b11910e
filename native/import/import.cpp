#include "import/import.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/json_writer.hpp"
#include "base/number_range.hpp"
#include "base/text.hpp"
#include "codes/gs1.hpp"
#include "store/item_statements.hpp"
#include "store/row_reader.hpp"
#include "store/stock_log.hpp"

namespace corvantis::import {

namespace {

constexpr std::size_t kErrorsShown = 100;
constexpr std::size_t kSampleRows = 20;

// Which of the store's items each key finds: the SKU's key (sku_key), or
// for items without a SKU, the trimmed name (a view into the item's text).
struct Index {
  std::unordered_map<std::string, std::vector<std::size_t>> by_sku;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
  // Every item by its name as the search compares names (trimmed, letters
  // without case), to tell a new item that would be a second of a name.
  std::unordered_map<std::string, std::vector<std::size_t>> by_any_name;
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
    std::string sku = sku_key(items[i].sku);
    if (!sku.empty()) {
      index.by_sku[std::move(sku)].push_back(i);
    } else {
      index.by_name[trim_white_space(items[i].name)].push_back(i);
    }
    index.by_any_name[sku_key(items[i].name)].push_back(i);
  }
  return index;
}

std::unordered_map<std::int64_t, std::size_t> positions(const std::vector<ItemInput>& items) {
  std::unordered_map<std::int64_t, std::size_t> at;
  at.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) at.emplace(items[i].id, i);
  return at;
}

// The store's barcodes: which item has each, and each item's in order.
struct StoredCodes {
  std::unordered_map<std::string, std::int64_t> owner;
  std::unordered_map<std::int64_t, std::vector<std::string>> of_item;
  std::unordered_map<std::int64_t, std::int64_t> next_position;  // after the item's last
};

Result<StoredCodes> load_codes(sql::Connection& db) {
  auto statement =
      db.prepare("SELECT code,item_id,position FROM item_barcode ORDER BY item_id, position, code");
  if (!statement) return fail(statement.error());
  StoredCodes codes;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    std::string code(row.text(0));
    const std::int64_t item = row.integer(1);
    const std::int64_t position = row.integer(2);
    if (!row.ok()) return fail(row.error());
    codes.next_position[item] = position + 1;
    codes.of_item[item].push_back(code);
    codes.owner.emplace(std::move(code), item);
  }
  return codes;
}

ItemView view_of(const ItemInput& item) {
  return ItemView{item.id,        item.name,       item.sku,       item.category, item.quantity,
                  item.unit_cost, item.unit_price, item.low_stock, item.supplier, item.notes};
}

// Every field is named in both switches and none has a default, so a field
// added to the table does not build until the import knows where it goes.
// A field of the other kind has nothing here: callers ask by the table's
// kind, and what they would write to lands nowhere that is kept.
std::string_view& text_of(ItemView& item, Field field) {
  static thread_local std::string_view no_text;
  switch (field) {
    case Field::name:
      return item.name;
    case Field::sku:
      return item.sku;
    case Field::category:
      return item.category;
    case Field::supplier:
      return item.supplier;
    case Field::notes:
      return item.notes;
    case Field::quantity:
    case Field::unit_cost:
    case Field::unit_price:
    case Field::low_stock:
      break;
  }
  no_text = {};
  return no_text;
}

double& number_of(ItemView& item, Field field) {
  static thread_local double no_number;
  switch (field) {
    case Field::quantity:
      return item.quantity;
    case Field::unit_cost:
      return item.unit_cost;
    case Field::unit_price:
      return item.unit_price;
    case Field::low_stock:
      return item.low_stock;
    case Field::name:
    case Field::sku:
    case Field::category:
    case Field::supplier:
    case Field::notes:
      break;
  }
  no_number = 0;
  return no_number;
}

// The values one row gives, field by field; a blank cell or a column the
// file does not have gives none.
struct RowValues {
  std::array<std::optional<std::string_view>, kFieldCount> text;
  std::array<std::optional<double>, kFieldCount> number;
  std::optional<std::string_view> barcode;  // trimmed
};

std::string at_line(std::int64_t line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

// Reads the row's cells; the first number that does not read fails it.
Result<RowValues> read_row(const csv::Record& record, const std::vector<Column>& columns) {
  RowValues values;
  for (std::size_t c = 0; c < columns.size() && c < record.fields.size(); ++c) {
    if (columns[c].barcode && !is_blank(record.fields[c])) {
      values.barcode = trim_white_space(record.fields[c]);
    }
    if (!columns[c].field) continue;
    const Field field = *columns[c].field;
    const std::size_t f = static_cast<std::size_t>(field);
    const std::string_view cell = record.fields[c];
    if (is_number_field(field)) {
      auto number = read_number(cell, columns[c].header, columns[c].decimal_comma);
      if (!number) return fail(at_line(record.line, number.error()));
      values.number[f] = *number;
    } else if (field == Field::sku) {
      // SKUs are stored trimmed.
      if (!is_blank(cell)) values.text[f] = trim_white_space(cell);
    } else if (field == Field::category) {
      // A category path ("Home > Candles") gives its last part.
      if (!is_blank(cell)) values.text[f] = last_category(cell);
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
    // The SKU that found the item stays the item's own spelling, trimmed.
    if (field == Field::sku && values.text[f] && sku_key(item.sku) == sku_key(*values.text[f])) {
      const std::string_view trimmed = trim_white_space(item.sku);
      changed = changed || trimmed != item.sku;
      item.sku = trimmed;
      continue;
    }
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

// What finds a row's item: its SKU when it has one, else its name.
struct Key {
  bool by_sku = false;
  std::string text;        // sku_key of the SKU, or the trimmed name
  std::string_view shown;  // as the file wrote it, trimmed
};

Result<Key> choose_key(const RowValues& values, std::int64_t line) {
  const auto& sku = values.text[static_cast<std::size_t>(Field::sku)];
  const auto& name = values.text[static_cast<std::size_t>(Field::name)];
  if (sku) return Key{true, sku_key(*sku), trim_white_space(*sku)};
  if (name) return Key{false, std::string(trim_white_space(*name)), trim_white_space(*name)};
  return fail(at_line(line, "a new item needs a name"));
}

std::string_view key_kind(const Key& key) {
  return key.by_sku ? "SKU" : "name";
}

std::string repeated_error(std::int64_t line, const Key& key, std::int64_t first_line) {
  return at_line(line,
                 "same " + std::string(key_kind(key)) + " as line " + std::to_string(first_line));
}

std::string many_items_error(std::int64_t line, const Key& key, std::size_t matches) {
  return at_line(line, std::to_string(matches) + " items have the " + std::string(key_kind(key)) +
                           " \"" + std::string(key.shown) + "\"");
}

// The rows' keys met so far in the file, with their lines.
class SeenKeys {
 public:
  // Fails for a key an earlier row had.
  Result<void> add(const Key& key, std::int64_t line) {
    auto& seen = key.by_sku ? m_sku : m_name;
    const auto [first, is_new] = seen.emplace(key.text, line);
    if (!is_new) return fail(repeated_error(line, key, first->second));
    return {};
  }

 private:
  std::unordered_map<std::string, std::int64_t> m_sku;
  std::unordered_map<std::string, std::int64_t> m_name;
};

// The one stored item the key finds, nullptr for none; fails when it finds
// several.
Result<const ItemInput*> match(const Index& index, const std::vector<ItemInput>& items,
                               const Key& key, std::int64_t line) {
  const std::vector<std::size_t>* found = nullptr;
  if (key.by_sku) {
    const auto it = index.by_sku.find(key.text);
    if (it != index.by_sku.end()) found = &it->second;
  } else {
    const auto it = index.by_name.find(key.text);
    if (it != index.by_name.end()) found = &it->second;
  }
  if (!found) return nullptr;
  if (found->size() > 1) return fail(many_items_error(line, key, found->size()));
  return &items[found->front()];
}

Result<void> create_item(PlannedRow& row, const RowValues& values) {
  const auto& name = values.text[static_cast<std::size_t>(Field::name)];
  if (!name) return fail(at_line(row.line, "a new item needs a name"));
  merge(row.item, values);
  row.action = Action::create;
  return {};
}

// With quantities for new items only, the file's quantity of a stored item
// is noted and left.
Result<void> update_item(PlannedRow& row, const ItemInput& stored, RowValues values,
                         bool new_quantities_only) {
  row.item = view_of(stored);
  row.stored = &stored;
  auto& quantity = values.number[static_cast<std::size_t>(Field::quantity)];
  row.quantity_differs = quantity && *quantity != stored.quantity;
  if (new_quantities_only) quantity.reset();
  if (!merge(row.item, values)) {
    row.action = Action::unchanged;
    return {};
  }
  row.action = Action::update;
  row.quantity_change = row.item.quantity - stored.quantity;
  if (auto change = check_in_range(row.quantity_change, "the quantity change"); !change) {
    return fail(at_line(row.line, change.error()));
  }
  return {};
}

bool nothing_to_import(const RowValues& values) {
  if (values.text[static_cast<std::size_t>(Field::sku)] ||
      values.text[static_cast<std::size_t>(Field::name)] || values.barcode) {
    return false;
  }
  return std::none_of(values.number.begin(), values.number.end(),
                      [](const std::optional<double>& n) { return n.has_value(); });
}

// Rows of one product's variants: the rows after the first with the same
// handle take the product's blank name, category and supplier from its first
// row, and each variant not the default is named "Product – Variant".
class Variants {
 public:
  Variants(const std::vector<Column>& columns, std::deque<std::string>& made)
      : m_columns(find_variant_columns(columns)), m_made(made) {}

  void apply(const csv::Record& record, RowValues& values) {
    const std::string_view handle = cell(record, m_columns.handle);
    if (!handle.empty()) {
      if (handle != m_handle) {
        m_handle = handle;
        m_product = values;
      } else {
        for (Field field : {Field::name, Field::category, Field::supplier}) {
          auto& text = values.text[static_cast<std::size_t>(field)];
          if (!text) text = m_product.text[static_cast<std::size_t>(field)];
        }
      }
    }
    const std::string_view variant = cell(record, m_columns.variant);
    auto& name = values.text[static_cast<std::size_t>(Field::name)];
    if (name && !variant.empty() && !is_default_variant(variant)) {
      name = m_made.emplace_back(std::string(trim_white_space(*name)) + " \u2013 " +
                                 std::string(variant));
    }
  }

 private:
  static std::string_view cell(const csv::Record& record, std::optional<std::size_t> column) {
    if (!column || *column >= record.fields.size()) return {};
    return trim_white_space(record.fields[*column]);
  }

  VariantColumns m_columns;
  std::deque<std::string>& m_made;
  std::string_view m_handle;
  RowValues m_product;
};

// Plans each row in turn.
class Planner {
 public:
  Planner(const std::vector<ItemInput>& items, const std::vector<Column>& columns,
          std::deque<std::string>& made, const Plan& choices)
      : m_items(items),
        m_index(index_items(items)),
        m_position(positions(items)),
        m_columns(columns),
        m_variants(columns, made),
        m_update_namesakes(choices.update_namesakes),
        m_new_quantities_only(choices.new_quantities_only) {}

  PlannedRow plan(const csv::Record& record) {
    PlannedRow row;
    row.line = record.line;
    if (auto planned = plan_into(row, record); !planned) {
      row.action = Action::error;
      row.error = planned.error();
      row.barcode = {};
    }
    return row;
  }

  // Decides which rows' barcodes are added, once every row is planned (a
  // code may be a later row's SKU). A code is not added, with a warning,
  // when a spreadsheet rounded it, its check digit is wrong, another item
  // has it as a barcode or as its SKU (stored, or in the file), or an
  // earlier row gives it to another item; a code the item has already
  // changes nothing. A row that changes nothing else but gains a code is
  // an update.
  void plan_codes(std::vector<PlannedRow>& rows, const StoredCodes& stored) {
    // Each item of the plan by its SKU's key: its stored id, or for a new
    // one its row's line, negated.
    // The first two items of a key are enough to tell another from the
    // row's own.
    struct Owners {
      std::int64_t first = 0;
      std::string_view first_name;
      std::optional<std::int64_t> second;
      std::string_view second_name;
    };
    std::unordered_map<std::string, Owners> skus;
    const auto add_sku = [&](std::string_view sku, std::int64_t who, std::string_view name) {
      std::string key = sku_key(sku);
      if (key.empty()) return;
      const auto [owners, is_new] = skus.try_emplace(std::move(key), Owners{who, name, {}, {}});
      if (is_new || owners->second.first == who || owners->second.second) return;
      owners->second.second = who;
      owners->second.second_name = name;
    };
    const auto who = [](const PlannedRow& row) {
      return row.action == Action::create ? -row.line : row.item.id;
    };
    const auto planned = [](const PlannedRow& row) {
      return row.action != Action::error && row.action != Action::skipped;
    };
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const PlannedRow& row) { return planned(row) && !row.barcode.empty(); })) {
      return;
    }
    skus.reserve(m_items.size() + rows.size());
    for (const ItemInput& item : m_items) add_sku(item.sku, item.id, item.name);
    for (const PlannedRow& row : rows) {
      if (planned(row)) add_sku(row.item.sku, who(row), row.item.name);
    }
    std::unordered_map<std::string_view, std::pair<std::int64_t, const PlannedRow*>> given;
    given.reserve(rows.size());
    for (PlannedRow& row : rows) {
      const std::string_view code = row.barcode;
      if (code.empty()) continue;
      row.barcode = {};
      if (!planned(row)) continue;
      const std::string_view shown = code;
      const std::string_view name = trim_white_space(row.item.name);
      const auto refuse = [&](const std::string& why) {
        row.code_warning = at_line(row.line, why);
      };
      if (looks_rounded(code)) {
        refuse("barcode " + std::string(shown) +
               " was rounded by a spreadsheet, its last digits lost, and is not imported");
        continue;
      }
      if (const auto digit = codes::expected_check_digit(code);
          digit && code.back() - '0' != *digit) {
        refuse("the check digit of barcode " + std::string(shown) + " is wrong: it should be " +
               std::to_string(*digit) + "; the barcode is not imported");
        continue;
      }
      const std::int64_t self = who(row);
      const auto taken = [&](std::string_view other) {
        refuse("barcode " + std::string(shown) + " is already on " +
               std::string(trim_white_space(other)) + ", so it is not added to " +
               std::string(name));
      };
      bool has_it = false;
      if (const auto owner = stored.owner.find(std::string(shown)); owner != stored.owner.end()) {
        if (owner->second != self) {
          taken(m_items[m_position.at(owner->second)].name);
          continue;
        }
        has_it = true;
      }
      if (const auto owners = skus.find(sku_key(code)); owners != skus.end()) {
        const Owners& found = owners->second;
        if (found.first != self) {
          taken(found.first_name);
          continue;
        }
        if (found.second) {
          taken(found.second_name);
          continue;
        }
      }
      const auto [first, is_new] = given.emplace(code, std::pair(self, &row));
      if (!is_new && first->second.first != self) {
        refuse("barcode " + std::string(shown) + " is given to " +
               std::string(trim_white_space(first->second.second->item.name)) + " on line " +
               std::to_string(first->second.second->line) + ", so it is not added to " +
               std::string(name));
        continue;
      }
      if (has_it) continue;
      row.barcode = code;
      if (row.action == Action::update || row.action == Action::unchanged) {
        if (const auto had = stored.of_item.find(self); had != stored.of_item.end()) {
          row.codes_before = had->second;
          row.code_position = stored.next_position.at(self);
        }
      }
      if (row.action == Action::unchanged) row.action = Action::update;
    }
  }

 private:
  // A new item whose name an item in the store has already (an import
  // without the SKU column before, say) would be its twin: said, never
  // refused, naming the stored one's SKU.
  std::string twin_warning(const PlannedRow& row) const {
    const auto found = m_index.by_any_name.find(sku_key(row.item.name));
    if (found == m_index.by_any_name.end()) return {};
    const ItemInput& stored = m_items[found->second.front()];
    const std::string_view sku = trim_white_space(stored.sku);
    return at_line(row.line, "a second item named " + std::string(trim_white_space(row.item.name)) +
                                 " would be made; the stored one has " +
                                 (sku.empty() ? std::string("no SKU") : "SKU " + std::string(sku)));
  }

  Result<void> plan_into(PlannedRow& row, const csv::Record& record) {
    if (!record.error.empty()) return fail(record.error);
    auto values = read_row(record, m_columns);
    if (!values) return fail(values.error());
    if (nothing_to_import(*values)) {
      row.action = Action::skipped;
      return {};
    }
    m_variants.apply(record, *values);
    if (values->barcode) row.barcode = *values->barcode;
    const auto& sku = values->text[static_cast<std::size_t>(Field::sku)];
    if (sku && looks_rounded(*sku)) {
      row.warning = at_line(row.line, "SKU " + std::string(trim_white_space(*sku)) +
                                          " looks rounded by a spreadsheet");
    }
    auto key = choose_key(*values, row.line);
    if (!key) return fail(key.error());
    if (auto fresh = m_seen.add(*key, row.line); !fresh) return fail(fresh.error());
    auto stored = match(m_index, m_items, *key, row.line);
    if (!stored) return fail(stored.error());
    if (*stored) {
      if (auto claimed = claim(**stored, row.line); !claimed) return claimed;
    } else {
      row.namesake = namesake(*values);
      if (row.namesake && m_update_namesakes) {
        m_claimed.emplace(row.namesake->id, row.line);
        *stored = row.namesake;
      }
    }
    auto planned = *stored ? update_item(row, **stored, *values, m_new_quantities_only)
                           : create_item(row, *values);
    if (!planned) return planned;
    if (row.action == Action::create && row.warning.empty()) row.warning = twin_warning(row);
    if (row.action == Action::unchanged) return {};
    if (auto range = check_numbers(row.item); !range) {
      return fail(at_line(row.line, range.error()));
    }
    return {};
  }

  // The one stored item named as the row's new item would be, which the row
  // could update instead: not when one of the two has a SKU the other lacks
  // is no question (both have SKUs, and they differ), nor when several items
  // have the name, nor when an earlier row updates it.
  const ItemInput* namesake(const RowValues& values) const {
    const auto& name = values.text[static_cast<std::size_t>(Field::name)];
    const auto& sku = values.text[static_cast<std::size_t>(Field::sku)];
    if (!name) return nullptr;
    const auto found = m_index.by_any_name.find(sku_key(*name));
    if (found == m_index.by_any_name.end() || found->second.size() != 1) return nullptr;
    const ItemInput& stored = m_items[found->second.front()];
    if (sku && !is_blank(stored.sku)) return nullptr;
    if (m_claimed.contains(stored.id)) return nullptr;
    return &stored;
  }

  // Fails for an item an earlier row updates as its namesake.
  Result<void> claim(const ItemInput& stored, std::int64_t line) {
    const auto [first, is_new] = m_claimed.emplace(stored.id, line);
    if (!is_new) {
      return fail(at_line(line, "the same item as line " + std::to_string(first->second)));
    }
    return {};
  }

  const std::vector<ItemInput>& m_items;
  Index m_index;
  std::unordered_map<std::int64_t, std::size_t> m_position;  // an item's by its id
  const std::vector<Column>& m_columns;
  Variants m_variants;
  SeenKeys m_seen;
  bool m_update_namesakes;
  bool m_new_quantities_only;
  // The stored items rows update, with the first such row's line.
  std::unordered_map<std::int64_t, std::int64_t> m_claimed;
};

// The stored items that have had movements other than an import's since
// their last movement by import (or ever, for an item no import moved): a
// file's quantity for them is older than the store's. Movements are
// ordered by id, since several share a second.
Result<std::unordered_set<std::int64_t>> moved_since_import(sql::Connection& db) {
  auto statement = db.prepare(
      "SELECT item_id FROM stock_log WHERE item_id IS NOT NULL GROUP BY item_id "
      "HAVING max(CASE WHEN NOT (coalesce(reason, '') = ?1 OR reason GLOB ?2) THEN id END) > "
      "coalesce(max(CASE WHEN reason = ?1 OR reason GLOB ?2 THEN id END), 0)");
  if (!statement) return fail(statement.error());
  const std::string pattern = reason_with_reference(kImportReason, "*");
  statement->bind(1, kImportReason).bind(2, std::string_view(pattern));
  std::unordered_set<std::int64_t> moved;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    moved.insert(row.integer(0));
    if (!row.ok()) return fail(row.error());
  }
  return moved;
}

// The item's barcodes as one text: "5012345678900, 4006381333931".
std::string codes_text(const std::vector<std::string>& codes) {
  std::string text;
  for (const std::string& code : codes) text += (text.empty() ? "" : ", ") + code;
  return text;
}

// An update's changes, field by field: {field, old, new}; a barcode added
// as the item's barcodes before and after.
void write_changes(JsonWriter& out, const PlannedRow& row) {
  ItemView before = view_of(*row.stored);
  ItemView after = row.item;
  out.key("changes").begin_array();
  for (const ItemFieldInfo& info : kItemFields) {
    if (is_number_field(info.field)) {
      const double old_value = number_of(before, info.field);
      const double new_value = number_of(after, info.field);
      if (old_value == new_value) continue;
      out.begin_object().key("field").value(info.key);
      out.key("old").value(old_value).key("new").value(new_value).end_object();
    } else {
      const std::string_view old_text = text_of(before, info.field);
      const std::string_view new_text = text_of(after, info.field);
      if (old_text == new_text) continue;
      out.begin_object().key("field").value(info.key);
      out.key("old").value(old_text).key("new").value(new_text).end_object();
    }
  }
  if (!row.barcode.empty()) {
    std::vector<std::string> codes = row.codes_before;
    const std::string old_text = codes_text(codes);
    codes.emplace_back(row.barcode);
    out.begin_object().key("field").value(kBarcodeKey);
    out.key("old").value(old_text).key("new").value(codes_text(codes)).end_object();
  }
  out.end_array();
}

std::string_view action_text(Action action) {
  switch (action) {
    case Action::create:
      return "create";
    case Action::update:
      return "update";
    case Action::unchanged:
      return "unchanged";
    case Action::skipped:
      return "skipped";
    default:
      return "error";
  }
}

}  // namespace

namespace {

// The key of a header row: its cells as a JSON array.
std::string header_row_key(const csv::Table& table) {
  JsonWriter out;
  out.begin_array();
  for (std::string_view cell : table.header.fields) out.value(cell);
  out.end_array();
  return out.take();
}

constexpr std::string_view kNewQuantitiesOnly = "new";

// What was chosen before for a header row: the fields, if they still fit,
// and whether quantities were taken for new items only.
struct Remembered {
  std::optional<std::vector<Column>> columns;
  bool new_quantities_only = false;
};

std::optional<std::vector<Column>> columns_of(const csv::Table& table, std::string_view text) {
  const auto keys = nlohmann::json::parse(text, nullptr, false);
  if (!keys.is_array()) return std::nullopt;
  std::vector<std::optional<std::string>> choice;
  for (const auto& key_json : keys) {
    if (key_json.is_string()) {
      choice.emplace_back(key_json.get<std::string>());
    } else {
      choice.emplace_back();
    }
  }
  auto columns = chosen_columns(table, choice);
  if (!columns) return std::nullopt;
  return std::move(*columns);
}

Remembered remembered_choice(sql::Connection& db, const csv::Table& table) {
  auto statement = db.prepare("SELECT columns, quantities FROM import_mapping WHERE header=?1");
  if (!statement) return {};
  const std::string key = header_row_key(table);
  statement->bind(1, std::string_view(key));
  auto has_row = statement->step();
  if (!has_row || !*has_row) return {};
  RowReader row(*statement);
  const std::string_view columns = row.text(0);
  const std::string_view quantities = row.text(1);
  if (!row.ok()) return {};
  return Remembered{columns_of(table, columns), quantities == kNewQuantitiesOnly};
}

}  // namespace

Result<void> remember_columns(sql::Connection& db, const Plan& plan) {
  JsonWriter columns;
  columns.begin_array();
  for (const Column& column : plan.columns) {
    if (column.field) {
      columns.value(field_key(*column.field));
    } else if (column.barcode) {
      columns.value(kBarcodeKey);
    } else {
      columns.null();
    }
  }
  columns.end_array();
  auto statement = db.prepare(
      "INSERT OR REPLACE INTO import_mapping (header, columns, quantities) VALUES (?1, ?2, ?3)");
  if (!statement) return fail(statement.error());
  const std::string key = header_row_key(plan.table);
  const std::string value = columns.take();
  statement->bind(1, std::string_view(key))
      .bind(2, std::string_view(value))
      .bind(3, plan.new_quantities_only ? kNewQuantitiesOnly : std::string_view("all"));
  return statement->run();
}

Result<Plan> plan_import(sql::Connection& db, std::string_view text, const Choices& choices) {
  auto table = csv::read_table(text);
  if (!table) return fail(table.error());
  const char* from = "recognised";
  Result<std::vector<Column>> columns = fail(std::string());
  Remembered before = remembered_choice(db, *table);
  if (choices.columns) {
    columns = chosen_columns(*table, *choices.columns);
    from = "chosen";
  } else if (before.columns) {
    columns = std::move(*before.columns);
    from = "remembered";
  } else {
    columns = recognise_columns(*table);
  }
  if (!columns) return fail(columns.error());
  Plan plan;
  plan.update_namesakes = choices.update_namesakes;
  plan.new_quantities_only = choices.new_quantities_only.value_or(before.new_quantities_only);
  if (auto named = check_has_name(*columns); !named) {
    plan.table = std::move(*table);
    plan.columns = std::move(*columns);
    plan.columns_from = from;
    plan.refused = named.error();
    return plan;
  }
  auto items = load_items(db);
  if (!items) return fail(items.error());

  plan.table = std::move(*table);
  plan.stored = std::move(*items);
  plan.columns = std::move(*columns);
  plan.columns_from = from;
  Planner planner(plan.stored, plan.columns, plan.made, plan);
  plan.rows.reserve(plan.table.records.size());
  for (const csv::Record& record : plan.table.records) plan.rows.push_back(planner.plan(record));
  plan.has_barcodes = std::any_of(plan.columns.begin(), plan.columns.end(),
                                  [](const Column& column) { return column.barcode; });
  if (plan.has_barcodes) {
    auto codes = load_codes(db);
    if (!codes) return fail(codes.error());
    planner.plan_codes(plan.rows, *codes);
  }
  for (const PlannedRow& row : plan.rows) {
    if (!row.warning.empty()) ++plan.warnings;
    if (!row.code_warning.empty()) ++plan.warnings;
    if (!row.barcode.empty()) ++plan.barcodes;
    if (row.namesake) ++plan.namesakes;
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
      case Action::skipped:
        ++plan.skipped;
        break;
      case Action::error:
        ++plan.errors;
        break;
    }
  }
  if (std::any_of(plan.rows.begin(), plan.rows.end(),
                  [](const PlannedRow& row) { return row.quantity_differs; })) {
    auto moved = moved_since_import(db);
    if (!moved) return fail(moved.error());
    for (PlannedRow& row : plan.rows) {
      row.quantity_older = row.quantity_differs && moved->contains(row.stored->id);
      if (row.quantity_older) ++plan.older_quantity;
    }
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
  out.key("skipped").value(static_cast<std::int64_t>(plan.skipped));
  // Barcodes the import adds to items, when a column gives them.
  if (plan.has_barcodes) out.key("barcodes").value(static_cast<std::int64_t>(plan.barcodes));
  // Where the columns' fields came from: "chosen" by the user in this call,
  // "remembered" from an earlier import of this header row, or "recognised".
  out.key("columns_from").value(plan.columns_from);
  if (!plan.refused.empty()) out.key("refused").value(plan.refused);
  // Rows that would make a second item of a stored item's name and could
  // update it instead, and whether they do.
  out.key("namesakes").value(static_cast<std::int64_t>(plan.namesakes));
  out.key("update_namesakes").boolean(plan.update_namesakes);
  // Stored items whose quantity in the file differs and which have moved
  // since their last import, and whether quantities are taken for new
  // items only.
  out.key("older_quantities").value(static_cast<std::int64_t>(plan.older_quantity));
  out.key("new_quantities_only").boolean(plan.new_quantities_only);
  out.key("fingerprint").value(plan_fingerprint(plan));
  out.key("columns").begin_array();
  for (const Column& column : plan.columns) {
    out.begin_object();
    out.key("header").value(column.header);
    out.key("field");
    if (column.field) {
      out.value(field_key(*column.field));
    } else if (column.barcode) {
      out.value(kBarcodeKey);
    } else {
      out.null();
    }
    // A field the column could also fill, taken by another column; or the
    // barcode, for a barcode's column another column gives or that gives
    // the SKU.
    out.key("also");
    if (column.also) {
      out.value(field_key(*column.also));
    } else if (column.also_barcode) {
      out.value(kBarcodeKey);
    } else {
      out.null();
    }
    if (column.field && is_number_field(*column.field)) {
      out.key("decimal").value(column.decimal_comma ? "comma" : "point");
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
  out.key("warnings").begin_array();
  std::size_t warned = 0;
  for (const PlannedRow& row : plan.rows) {
    for (const std::string* warning : {&row.warning, &row.code_warning}) {
      if (warning->empty() || warned == kErrorsShown) continue;
      ++warned;
      out.begin_object();
      out.key("line").value(row.line);
      out.key("message").value(*warning);
      out.end_object();
    }
  }
  out.end_array();
  out.key("more_warnings").value(static_cast<std::int64_t>(plan.warnings - warned));
  // The first rows as the file gives them: each mapped cell's text.
  out.key("sample").begin_array();
  for (std::size_t r = 0; r < plan.rows.size() && r < kSampleRows; ++r) {
    const csv::Record& record = plan.table.records[r];
    out.begin_object();
    out.key("line").value(record.line);
    out.key("action").value(action_text(plan.rows[r].action));
    for (std::size_t c = 0; c < plan.columns.size(); ++c) {
      if (!plan.columns[c].field && !plan.columns[c].barcode) continue;
      out.key(plan.columns[c].field ? field_key(*plan.columns[c].field) : kBarcodeKey);
      out.value(c < record.fields.size() ? record.fields[c] : std::string_view());
    }
    // The file's quantity is older than the stored item's movements.
    if (plan.rows[r].quantity_older) out.key("older").boolean(true);
    // The stored quantity an item keeps when quantities are for new items.
    if (plan.new_quantities_only && plan.rows[r].quantity_differs) {
      out.key("kept_quantity").value(plan.rows[r].stored->quantity);
    }
    if (plan.rows[r].action == Action::update && plan.rows[r].stored) {
      write_changes(out, plan.rows[r]);
    }
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

std::string plan_fingerprint(const Plan& plan) {
  // FNV-1a over each written row's values, texts with their lengths.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto add = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= bytes[i];
      hash *= 0x100000001b3ULL;
    }
  };
  const auto add_text = [&](std::string_view text) {
    const std::uint64_t size = text.size();
    add(&size, sizeof size);
    add(text.data(), text.size());
  };
  for (const PlannedRow& row : plan.rows) {
    if (row.action != Action::create && row.action != Action::update) continue;
    const ItemView& item = row.item;
    const auto action = static_cast<int>(row.action);
    add(&action, sizeof action);
    add(&item.id, sizeof item.id);
    for (std::string_view text :
         {item.name, item.sku, item.category, item.supplier, item.notes, row.barcode}) {
      add_text(text);
    }
    for (double number :
         {item.quantity, item.unit_cost, item.unit_price, item.low_stock, row.quantity_change}) {
      add(&number, sizeof number);
    }
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

Result<void> write_plan(sql::Connection& db, const Plan& plan, const std::string& reason) {
  auto insert = db.prepare(kInsertItem);
  if (!insert) return fail(insert.error());
  auto update = db.prepare(kUpdateItem);
  if (!update) return fail(update.error());
  auto movement = db.prepare(kInsertMovement);
  if (!movement) return fail(movement.error());
  auto barcode =
      db.prepare("INSERT INTO item_barcode (code,item_id,pack,position) VALUES (?1,?2,1,?3)");
  if (!barcode) return fail(barcode.error());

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
    if (row.action == Action::update && sqlite3_changes(db.raw()) != 1) {
      return fail("Nothing was imported: " +
                  at_line(row.line, "the item is no longer in the store"));
    }
    if (row.action == Action::update && row.quantity_change != 0) {
      movement->reset();
      movement->bind(1, item.id).bind(2, row.quantity_change).bind_borrowed(3, reason);
      if (auto done = movement->run(); !done) return fail(done.error());
    }
    if (!row.barcode.empty()) {
      const std::int64_t id =
          row.action == Action::create ? sqlite3_last_insert_rowid(db.raw()) : item.id;
      barcode->reset().bind_borrowed(1, row.barcode).bind(2, id).bind(3, row.code_position);
      if (auto done = barcode->run(); !done) return fail(done.error());
    }
  }
  return {};
}

}  // namespace corvantis::import
