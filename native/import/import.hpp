#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "import/csv_reader.hpp"
#include "import/import_fields.hpp"
#include "store/records.hpp"
#include "store/sql.hpp"

// Importing a stock list from CSV: each row is matched to the item it
// updates (by SKU, else by name among items without a SKU) or creates one;
// the plan is made and written inside one transaction.
namespace corvantis::import {

// skipped: a row with nothing to import (no SKU, no name, no number), such
// as an image row of a product export.
enum class Action { create, update, unchanged, skipped, error };

// An item's values, its texts seen where they are kept: in the file's
// table or in the plan's copy of the store's items.
struct ItemView {
  std::int64_t id = 0;
  std::string_view name;
  std::string_view sku;
  std::string_view category;
  double quantity = 0;
  double unit_cost = 0;
  double unit_price = 0;
  double low_stock = 0;
  std::string_view supplier;
  std::string_view notes;
};

struct PlannedRow {
  std::int64_t line = 0;
  Action action = Action::error;
  // create and update: the whole item as it is to be stored; for an update
  // also its id and how much its quantity changes.
  ItemView item;
  double quantity_change = 0;
  const ItemInput* stored = nullptr;  // update: the item as stored
  std::string error;                  // "line N: ..."
  std::string warning;                // "line N: ...", never blocks the import
};

// A plan holds views into the text it was made from, which must outlive it.
struct Plan {
  csv::Table table;
  std::vector<ItemInput> stored;  // the store's items, as matched against
  std::vector<Column> columns;
  std::vector<PlannedRow> rows;  // one per record of the table, in order
  std::deque<std::string> made;  // names made for variants ("Shirt – Small")
  std::size_t created = 0;
  std::size_t updated = 0;
  std::size_t unchanged = 0;
  std::size_t skipped = 0;
  std::size_t errors = 0;
  std::size_t warnings = 0;
  // Where the columns' fields came from: "chosen", "remembered" (for this
  // header row by an earlier import) or "recognised".
  std::string_view columns_from = "recognised";
  // Why no row was planned, when no column gives the name: the preview
  // still shows the columns, for the user to choose the name's; the import
  // fails with it.
  std::string refused;
};

// One field key or null per column of the file, as the user chose them.
using ColumnChoice = std::optional<std::vector<std::optional<std::string>>>;

// Reads text and matches its rows against the store's items; writes nothing.
// The columns are the user's choice when given, else the ones remembered for
// the file's header row, else the recognised ones.
// Fails for a file that cannot be read as a whole (too large, …); a file
// whose columns give no name is planned with no rows and `refused` set; a
// row that cannot be imported is planned as an error.
Result<Plan> plan_import(sql::Connection& db, std::string_view text,
                         const ColumnChoice& choice = std::nullopt);

// What preview_import answers for the plan.
std::string preview_json(const Plan& plan);

// A short text that differs between plans that would write differently
// (what each create and update would store, and each movement).
std::string plan_fingerprint(const Plan& plan);

// Remembers the plan's columns for its header row (remembered_columns).
Result<void> remember_columns(sql::Connection& db, const Plan& plan);

// Writes the plan's creates and updates inside the caller's transaction,
// each quantity change with a movement of the given reason. An update that
// finds no row fails.
Result<void> write_plan(sql::Connection& db, const Plan& plan, const std::string& reason);

}  // namespace corvantis::import
