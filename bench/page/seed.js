'use strict';
// What the page benchmarks share: a store filled straight through the
// sqlite3 tool, and the median of the timings.

const { execFileSync } = require('node:child_process');

// count items with names, SKUs (SKU-000001, ...), 40 categories, quantities
// and costs, and a few movements of the middle item.
function seed(dbPath, count) {
  const sql = `
    DELETE FROM inventory; DELETE FROM stock_log;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
    INSERT INTO inventory (name, sku, category, quantity, unit_cost, unit_price, low_stock, supplier, notes)
    SELECT printf('Item %06d', i), printf('SKU-%06d', i), printf('Category %02d', i % 40),
           (i * 7) % 50, 1 + (i % 13) * 0.25, 2 + (i % 17) * 0.5, 5,
           printf('Supplier %02d', i % 25), 'notes for item ' || i
    FROM n;
    INSERT INTO stock_log (item_id, change, reason)
    SELECT ${Math.ceil(count / 2)}, i, 'movement ' || i FROM (SELECT 1 AS i UNION SELECT 2 UNION SELECT 3);`;
  execFileSync('sqlite3', [dbPath, sql]);
}

// Two barcodes for every item, written straight into the store: a piece's
// (13 digits) and a case's of 24 (14 digits).
function withBarcodes(dbPath, count) {
  execFileSync('sqlite3', [
    dbPath,
    `DELETE FROM item_barcode;
     INSERT INTO item_barcode (code, item_id, pack, position)
       SELECT printf('20%011d', id), id, 1, 0 FROM inventory WHERE id <= ${count};
     INSERT INTO item_barcode (code, item_id, pack, position)
       SELECT printf('120%011d', id), id, 24, 1 FROM inventory WHERE id <= ${count};`,
  ]);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};

module.exports = { median, seed, withBarcodes };
