#pragma once

namespace corvantis::schema {

inline constexpr const char* kTables = R"sql(
CREATE TABLE IF NOT EXISTS inventory (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT,
  sku TEXT,
  category TEXT,
  quantity REAL DEFAULT 0,
  unit_cost REAL DEFAULT 0,
  unit_price REAL DEFAULT 0,
  low_stock REAL DEFAULT 0,
  supplier TEXT,
  notes TEXT,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS stock_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  item_id INTEGER,
  change REAL,
  reason TEXT,
  created_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS business (
  id INTEGER PRIMARY KEY,
  name TEXT,
  email TEXT,
  phone TEXT,
  address TEXT,
  logo TEXT,
  currency TEXT DEFAULT 'USD'
);
)sql";

// The stock count's draft: count_draft holds row 1 while a count is open, with
// the time it began; count_draft_line holds one line per counted item, seq
// keeping the order in which items were first counted (a later count of the
// same item only changes its value) and on_hand_at_count the item's quantity
// when the line was counted (NULL in drafts made before it was kept).
inline constexpr const char* kCountDraftTables = R"sql(
CREATE TABLE IF NOT EXISTS count_draft (
  id INTEGER PRIMARY KEY,
  started TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS count_draft_line (
  seq INTEGER PRIMARY KEY,
  item_id INTEGER UNIQUE,
  counted REAL,
  on_hand_at_count REAL
);
)sql";

// The fields the user chose for a file's columns, by its header row (its
// cells as a JSON array), offered the next time a file with the same header
// row is opened; `columns` is a JSON array of field keys and nulls.
inline constexpr const char* kImportMappingTable = R"sql(
CREATE TABLE IF NOT EXISTS import_mapping (
  header TEXT PRIMARY KEY,
  columns TEXT NOT NULL
);
)sql";
// A draft table made before on_hand_at_count was kept gains the column;
// run only when the column is missing.
inline constexpr const char* kHasOnHandAtCount =
    "SELECT 1 FROM pragma_table_info('count_draft_line') WHERE name='on_hand_at_count'";
inline constexpr const char* kAddOnHandAtCount =
    "ALTER TABLE count_draft_line ADD COLUMN on_hand_at_count REAL";

inline constexpr const char* kSeedBusiness =
    "INSERT OR IGNORE INTO business (id,name,email,phone,address,currency) "
    "VALUES (1,'My Business','','','','USD')";

}  // namespace corvantis::schema
