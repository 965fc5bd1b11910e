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
// updates (by SKU, else by name among items without a SKU) or creates one,
// and may add a barcode to it; the plan is made and written inside one
// transaction.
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
  // create, update: the barcode of one piece the row gives its item, which
  // the item has not (a view into the file's text); empty for none.
  std::string_view barcode;
  // update with a barcode: the item's barcodes before, in their order.
  std::vector<std::string> codes_before;
  // Where the row's barcode goes among its item's: after the last.
  std::int64_t code_position = 0;
  // Why the row's barcode is not added: "line N: ...", never blocks.
  std::string code_warning;
  // create: a stored item has the row's name and could be updated instead
  // (one of the two has no SKU); update: the row updates that item, found by
  // its name, on the user's word.
  const ItemInput* namesake = nullptr;
  // update: the file gives the item another quantity than the stored one
  // (taken or, with quantities for new items only, left).
  bool quantity_differs = false;
  // quantity_differs, and the item has had movements other than an
  // import's since its last quantity change by import: the file's quantity
  // is older than the store's.
  bool quantity_older = false;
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
  std::size_t warnings = 0;        // the rows' warnings and code warnings
  std::size_t barcodes = 0;        // barcodes added to items
  bool has_barcodes = false;       // a column gives barcodes
  std::size_t namesakes = 0;       // rows that could update their namesake
  std::size_t older_quantity = 0;  // rows with quantity_older
  // Whether rows with a namesake update it rather than make a second item.
  bool update_namesakes = false;
  // Whether the file's quantities are taken for new items only, existing
  // items keeping theirs: the user's choice, else the one remembered for
  // the header row.
  bool new_quantities_only = false;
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

// The reason of an import's movements, before the file's name.
inline constexpr std::string_view kImportReason = "Import";

// What the user chose beside the columns.
struct Choices {
  ColumnChoice columns;
  // Rows whose name a stored item has update it instead of making a twin.
  bool update_namesakes = false;
  // The file's quantities for new items only; none: as remembered.
  std::optional<bool> new_quantities_only;
};

// Reads text and matches its rows against the store's items; writes nothing.
// The columns are the user's choice when given, else the ones remembered for
// the file's header row, else the recognised ones.
// Fails for a file that cannot be read as a whole (too large, …); a file
// whose columns give no name is planned with no rows and `refused` set; a
// row that cannot be imported is planned as an error.
// The user's quantity choice, when not given, is the one remembered for the
// header row (remember_columns), else every quantity of the file.
Result<Plan> plan_import(sql::Connection& db, std::string_view text, const Choices& choices = {});

// What preview_import answers for the plan.
std::string preview_json(const Plan& plan);

// A short text that differs between plans that would write differently
// (what each create and update would store, and each movement).
std::string plan_fingerprint(const Plan& plan);

// Remembers the plan's columns and its quantity choice for its header row.
Result<void> remember_columns(sql::Connection& db, const Plan& plan);

// Writes the plan's creates and updates inside the caller's transaction,
// each quantity change with a movement of the given reason and each row's
// barcode added to its item's, one piece, after the item's others. An
// update that finds no row fails.
Result<void> write_plan(sql::Connection& db, const Plan& plan, const std::string& reason);

}  // namespace corvantis::import
