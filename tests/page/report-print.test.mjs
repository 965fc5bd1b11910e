// The report on paper: the reorder list grouped by supplier, every row a
// text per column.
import test from 'node:test';
import assert from 'node:assert/strict';
import { summarize } from '../../page/rules/report-summary.js';
import { reorderBySupplier, reportForPaper } from '../../page/rules/report-print.js';

const items = [
  { id: 1, name: 'Bolt', sku: 'B-1', quantity: 0, low_stock: 5, unit_cost: 0.1, supplier: 'Zeta' },
  { id: 2, name: 'Nut', sku: 'N-1', quantity: 2, low_stock: 5, unit_cost: 0.05, supplier: 'Acme ' },
  { id: 3, name: 'Glue', sku: '', quantity: 1, low_stock: 3, unit_cost: 2, supplier: '' },
  { id: 4, name: 'Tape', sku: 'T', quantity: 50, low_stock: 5, unit_cost: 1, supplier: 'Acme' },
  { id: 5, name: 'Washer', sku: 'W', quantity: 1, low_stock: 2, unit_cost: 0.02, supplier: 'Acme' },
];

test('reorder groups by supplier, suppliers in name order, none last', () => {
  const groups = reorderBySupplier(summarize(items).reorder);
  assert.deepEqual(
    groups.map((g) => [g.supplier, g.items.map((it) => it.name)]),
    [
      ['Acme', ['Nut', 'Washer']],
      ['Zeta', ['Bolt']],
      ['', ['Glue']],
    ],
  );
});

test('the paper report has a block per supplier with the numbers to order by', () => {
  const report = reportForPaper(summarize(items), 'EUR', '16 Dec 2026');
  assert.equal(report.date, '16 Dec 2026');
  assert.deepEqual(
    report.blocks.map((b) => b.heading),
    ['Summary', 'Value by category', 'Needs reordering · Acme', 'Needs reordering · Zeta', 'Needs reordering · No supplier'],
  );
  const acme = report.blocks[2];
  assert.deepEqual(acme.columns.map((c) => c.label), ['Item', 'SKU', 'On hand', 'Low-stock at', 'Unit cost']);
  assert.deepEqual(acme.rows, [
    ['Nut', 'N-1', '2', '5', '€0.05'],
    ['Washer', 'W', '1', '2', '€0.02'],
  ]);
  for (const block of report.blocks) {
    for (const row of block.rows) {
      assert.equal(row.length, block.columns.length);
      for (const cell of row) assert.equal(typeof cell, 'string');
    }
  }
});
