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
// row is opened; `columns` is a JSON array of field keys and nulls;
// `quantities` is "new" when the file's quantities are taken for new items
// only (existing items keep theirs), else "all" or NULL.
inline constexpr const char* kImportMappingTable = R"sql(
CREATE TABLE IF NOT EXISTS import_mapping (
  header TEXT PRIMARY KEY,
  columns TEXT NOT NULL
);
)sql";
// A mapping table made before the quantity choice was kept gains its column.
inline constexpr const char* kHasImportQuantities =
    "SELECT 1 FROM pragma_table_info('import_mapping') WHERE name='quantities'";
inline constexpr const char* kAddImportQuantities =
    "ALTER TABLE import_mapping ADD COLUMN quantities TEXT";
// A draft table made before on_hand_at_count was kept gains the column;
// run only when the column is missing.
inline constexpr const char* kHasOnHandAtCount =
    "SELECT 1 FROM pragma_table_info('count_draft_line') WHERE name='on_hand_at_count'";
inline constexpr const char* kAddOnHandAtCount =
    "ALTER TABLE count_draft_line ADD COLUMN on_hand_at_count REAL";
// The corrections' own records. movement_state keeps the item's quantity and
// unit cost just before and just after each movement, so an undo can put an
// item back exactly (a delivery averages the unit cost, which the movement's
// change alone cannot give back). movement_link ties a reversal or an undo
// (movement_id) to the movement it reverses; a movement is reversed once.
// The journal reads movements by time, and an item's by item; the item
// index holds the time and the change too, so the journal's totals are read
// from it alone (an older store's narrower item index is dropped). A text
// looked for in the reasons is looked for in each distinct reason, which the
// reason index steps through, and their movements are read from it.
inline constexpr const char* kCorrectionTables = R"sql(
CREATE TABLE IF NOT EXISTS movement_state (
  movement_id INTEGER PRIMARY KEY,
  quantity_before REAL,
  cost_before REAL,
  quantity_after REAL,
  cost_after REAL
);
CREATE TABLE IF NOT EXISTS movement_link (
  movement_id INTEGER PRIMARY KEY,
  reverses INTEGER NOT NULL UNIQUE,
  kind TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS stock_log_created ON stock_log (created_at);
DROP INDEX IF EXISTS stock_log_item;
CREATE INDEX IF NOT EXISTS stock_log_item_time ON stock_log (item_id, created_at, change);
CREATE INDEX IF NOT EXISTS stock_log_reason ON stock_log (reason);
)sql";

// Each item's movements counted and summed, ins and outs apart, for the
// journal's totals over all time: one row per item rather than every
// movement. Triggers in the file keep it, so every process that writes
// movements keeps it too; a row whose movements are all gone goes with them.
// Movements of no item are not kept here (the journal sums those few from
// the item index). A store without it has it made and filled from its
// movements in one write transaction (kMakeMovementTotals).
inline constexpr const char* kHasMovementTotals =
    "SELECT 1 FROM sqlite_schema WHERE type='table' AND name='movement_total'";
// What a restore drops from the store it builds before it copies the
// movements in, to make it again once after them rather than row by row.
inline constexpr const char* kDropMovementTotals = R"sql(
DROP TRIGGER movement_total_insert;
DROP TRIGGER movement_total_delete;
DROP TRIGGER movement_total_update;
DROP TABLE movement_total;
)sql";
inline constexpr const char* kMakeMovementTotals = R"sql(
CREATE TABLE movement_total (
  item_id INTEGER PRIMARY KEY,
  n INTEGER NOT NULL,
  n_in INTEGER NOT NULL,
  n_out INTEGER NOT NULL,
  units_in REAL NOT NULL,
  units_out REAL NOT NULL
);
INSERT INTO movement_total
  SELECT item_id, count(*), count(CASE WHEN change > 0 THEN 1 END),
         count(CASE WHEN change < 0 THEN 1 END),
         total(CASE WHEN change > 0 THEN change END), total(CASE WHEN change < 0 THEN -change END)
  FROM stock_log WHERE item_id IS NOT NULL GROUP BY item_id;
CREATE TRIGGER movement_total_insert AFTER INSERT ON stock_log WHEN new.item_id IS NOT NULL
BEGIN
  INSERT INTO movement_total VALUES (new.item_id, 1,
    CASE WHEN new.change > 0 THEN 1 ELSE 0 END, CASE WHEN new.change < 0 THEN 1 ELSE 0 END,
    CASE WHEN new.change > 0 THEN new.change ELSE 0 END,
    CASE WHEN new.change < 0 THEN -new.change ELSE 0 END)
  ON CONFLICT (item_id) DO UPDATE SET n = n + 1, n_in = n_in + excluded.n_in,
    n_out = n_out + excluded.n_out, units_in = units_in + excluded.units_in,
    units_out = units_out + excluded.units_out;
END;
CREATE TRIGGER movement_total_delete AFTER DELETE ON stock_log WHEN old.item_id IS NOT NULL
BEGIN
  UPDATE movement_total SET n = n - 1,
    n_in = n_in - CASE WHEN old.change > 0 THEN 1 ELSE 0 END,
    n_out = n_out - CASE WHEN old.change < 0 THEN 1 ELSE 0 END,
    units_in = units_in - CASE WHEN old.change > 0 THEN old.change ELSE 0 END,
    units_out = units_out - CASE WHEN old.change < 0 THEN -old.change ELSE 0 END
  WHERE item_id = old.item_id;
  DELETE FROM movement_total WHERE item_id = old.item_id AND n = 0;
END;
CREATE TRIGGER movement_total_update AFTER UPDATE OF item_id, change ON stock_log
BEGIN
  UPDATE movement_total SET n = n - 1,
    n_in = n_in - CASE WHEN old.change > 0 THEN 1 ELSE 0 END,
    n_out = n_out - CASE WHEN old.change < 0 THEN 1 ELSE 0 END,
    units_in = units_in - CASE WHEN old.change > 0 THEN old.change ELSE 0 END,
    units_out = units_out - CASE WHEN old.change < 0 THEN -old.change ELSE 0 END
  WHERE item_id = old.item_id;
  DELETE FROM movement_total WHERE item_id = old.item_id AND n = 0;
  INSERT INTO movement_total SELECT new.item_id, 1,
    CASE WHEN new.change > 0 THEN 1 ELSE 0 END, CASE WHEN new.change < 0 THEN 1 ELSE 0 END,
    CASE WHEN new.change > 0 THEN new.change ELSE 0 END,
    CASE WHEN new.change < 0 THEN -new.change ELSE 0 END
  WHERE new.item_id IS NOT NULL
  ON CONFLICT (item_id) DO UPDATE SET n = n + 1, n_in = n_in + excluded.n_in,
    n_out = n_out + excluded.n_out, units_in = units_in + excluded.units_in,
    units_out = units_out + excluded.units_out;
END;
)sql";

// Kept for this connection only (never in the file): every change of an
// item's quantity or unit cost remembers the item as it was before the first
// such change since its last movement, and every movement then records that
// state with the item's present one in movement_state. A write transaction
// begins with no remembered states (kCorrectionBegin), so an edit that booked
// no movement is never taken for the state before a later one.
// movement_booked lists the movements of the latest write transaction.
inline constexpr const char* kCorrectionTriggers = R"sql(
CREATE TEMP TABLE IF NOT EXISTS movement_pending (
  item_id INTEGER PRIMARY KEY,
  quantity REAL,
  unit_cost REAL
);
CREATE TEMP TABLE IF NOT EXISTS movement_booked (movement_id INTEGER PRIMARY KEY);
CREATE TEMP TRIGGER IF NOT EXISTS movement_pending_keep
AFTER UPDATE OF quantity, unit_cost ON main.inventory
WHEN old.quantity IS NOT new.quantity OR old.unit_cost IS NOT new.unit_cost
BEGIN
  INSERT OR IGNORE INTO movement_pending VALUES (old.id, old.quantity, old.unit_cost);
END;
CREATE TEMP TRIGGER IF NOT EXISTS movement_state_keep
AFTER INSERT ON main.stock_log
BEGIN
  INSERT OR REPLACE INTO movement_state
    SELECT new.id, coalesce(p.quantity, i.quantity - new.change), coalesce(p.unit_cost, i.unit_cost),
           i.quantity, i.unit_cost
    FROM inventory i LEFT JOIN movement_pending p ON p.item_id = i.id
    WHERE i.id = new.item_id;
  DELETE FROM movement_pending WHERE item_id = new.item_id;
  INSERT OR IGNORE INTO movement_booked VALUES (new.id);
END;
CREATE TEMP TRIGGER IF NOT EXISTS movement_money_keep
AFTER INSERT ON main.stock_log
BEGIN
  INSERT OR REPLACE INTO movement_money (movement_id, unit_cost)
    VALUES (new.id, (SELECT unit_cost FROM inventory WHERE id = new.item_id));
END;
)sql";

// The connection's own bookkeeping taken away again (a restore copies
// movements that are not new, and makes it again after them).
inline constexpr const char* kDropCorrectionTriggers =
    "DROP TRIGGER IF EXISTS temp.movement_pending_keep;"
    "DROP TRIGGER IF EXISTS temp.movement_state_keep;"
    "DROP TRIGGER IF EXISTS temp.movement_money_keep;";

inline constexpr const char* kCorrectionBegin =
    "DELETE FROM temp.movement_pending; DELETE FROM temp.movement_booked;";
// What each movement moved at. unit_cost is the cost of one unit: what a
// delivery paid for it when the delivery gave a cost, otherwise the item's
// averaged unit cost when the movement was booked (the connection's trigger
// above writes that; the delivery then puts its own cost in). price is what
// one unit was sold at: a movement with a price is a sale (a positive one
// takes a sale back). A reversal or an undo carries the money of the
// movement it reverses, so with its opposite change it nets the sale out.
// money_recorded holds in row 1 the time movements last had their money
// filled in rather than recorded: movements the store had before it kept
// money (or that another program booked) take the item's unit cost of that
// time (kFillMovementMoney); none when every movement's money was recorded.
inline constexpr const char* kMoneyTables = R"sql(
CREATE TABLE IF NOT EXISTS movement_money (
  movement_id INTEGER PRIMARY KEY,
  unit_cost REAL,
  price REAL
);
CREATE TABLE IF NOT EXISTS money_recorded (
  id INTEGER PRIMARY KEY,
  since TEXT
);
)sql";
// Whether movements lack their money: every movement newer than the newest
// with money (movements are only ever added with higher ids).
inline constexpr const char* kMoneyMissing =
    "SELECT coalesce((SELECT max(id) FROM stock_log), 0) > "
    "coalesce((SELECT max(movement_id) FROM movement_money), 0)";
inline constexpr const char* kFillMovementMoney = R"sql(
INSERT INTO movement_money (movement_id, unit_cost)
  SELECT s.id, (SELECT unit_cost FROM inventory WHERE id = s.item_id) FROM stock_log s
  WHERE s.id > coalesce((SELECT max(movement_id) FROM movement_money), 0);
INSERT OR REPLACE INTO money_recorded (id, since) VALUES (1, datetime('now'));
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

// Purchase orders. An order is numbered by its id ("PO-0007"); AUTOINCREMENT
// keeps a number from ever being given twice. state is what the user decided
// ("draft", "sent", "cancelled"); how much has arrived is read from the
// receipts, so an undone or reversed receipt counts no more. A line keeps the
// item's name and SKU as they were when the order was last saved, for an item
// deleted since. A receipt ties a booked movement to its order, with the
// quantity booked (kept here, since deleting an item deletes its movements),
// and, when the delivery gave one, the unit cost paid for it in
// purchase_order_receipt_cost (a receipt without a row there, or booked
// before costs were kept, came at the line's ordered cost).
inline constexpr const char* kOrderTables = R"sql(
CREATE TABLE IF NOT EXISTS purchase_order (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  supplier TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT 'draft',
  created_at TEXT DEFAULT (datetime('now')),
  sent_at TEXT
);
CREATE TABLE IF NOT EXISTS purchase_order_line (
  id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  name TEXT,
  sku TEXT,
  quantity REAL NOT NULL,
  unit_cost REAL NOT NULL,
  UNIQUE (order_id, item_id)
);
CREATE INDEX IF NOT EXISTS purchase_order_line_item ON purchase_order_line (item_id);
CREATE TABLE IF NOT EXISTS purchase_order_receipt (
  movement_id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  quantity REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS purchase_order_receipt_order ON purchase_order_receipt (order_id);
CREATE TABLE IF NOT EXISTS purchase_order_receipt_cost (
  movement_id INTEGER PRIMARY KEY,
  unit_cost REAL NOT NULL
);
)sql";

// The codes printed on the goods besides each item's SKU, in the order the
// user gave them. A code belongs to one item only; it is kept trimmed and
// compared exactly.
inline constexpr const char* kBarcodeTables = R"sql(
CREATE TABLE IF NOT EXISTS item_barcode (
  code TEXT NOT NULL PRIMARY KEY,
  item_id INTEGER NOT NULL,
  pack INTEGER NOT NULL DEFAULT 1,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS item_barcode_item ON item_barcode (item_id, position);
)sql";

// How each item is bought, when it is not by the piece with no minimum: the
// pieces in one unit the supplier sells, and the fewest pieces an order may
// ask for.
inline constexpr const char* kPurchasingTable = R"sql(
CREATE TABLE IF NOT EXISTS item_purchasing (
  item_id INTEGER PRIMARY KEY,
  order_pack INTEGER NOT NULL DEFAULT 1,
  min_order REAL NOT NULL DEFAULT 0
);
)sql";

// The interface language the user chose, beside the business profile (whose
// table keeps its columns): row 1 once a language was chosen.
inline constexpr const char* kLanguageTable = R"sql(
CREATE TABLE IF NOT EXISTS interface_language (
  id INTEGER PRIMARY KEY,
  language TEXT
);
)sql";

inline constexpr const char* kSeedBusiness =
    "INSERT OR IGNORE INTO business (id,name,email,phone,address,currency) "
    "VALUES (1,'My Business','','','','USD')";

}  // namespace corvantis::schema
