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
// same item only changes its value).
inline constexpr const char* kCountDraftTables = R"sql(
CREATE TABLE IF NOT EXISTS count_draft (
  id INTEGER PRIMARY KEY,
  started TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS count_draft_line (
  seq INTEGER PRIMARY KEY,
  item_id INTEGER UNIQUE,
  counted REAL
);
)sql";

// Label sheets the user defined (every length in millimetres, as the
// built-in sheets have them) and the calibration offset kept per sheet, for
// built-in and user sheets alike (sheet is the sheet's id).
inline constexpr const char* kLabelTables = R"sql(
CREATE TABLE IF NOT EXISTS label_sheet (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  page_width REAL NOT NULL,
  page_height REAL NOT NULL,
  label_width REAL NOT NULL,
  label_height REAL NOT NULL,
  columns INTEGER NOT NULL,
  rows INTEGER NOT NULL,
  left_offset REAL NOT NULL,
  top_offset REAL NOT NULL,
  pitch_x REAL NOT NULL,
  pitch_y REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS label_calibration (
  sheet TEXT PRIMARY KEY,
  offset_x REAL NOT NULL DEFAULT 0,
  offset_y REAL NOT NULL DEFAULT 0
);
)sql";

inline constexpr const char* kSeedBusiness =
    "INSERT OR IGNORE INTO business (id,name,email,phone,address,currency) "
    "VALUES (1,'My Business','','','','USD')";

}  // namespace corvantis::schema
