// The report on paper: the reorder list grouped by supplier, every row a
// text per column.
import test from 'node:test';
import assert from 'node:assert/strict';
import { summarize } from '../../page/rules/report-summary.js';
import { reorderBySupplier, reportForPaper, summaryFigures } from '../../page/rules/report-print.js';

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

// 12,345 items: 1,500 out of stock, 2,000 low, the rest well stocked, all
// in one category and none with a supplier.
function manyItems() {
  const items = [];
  for (let i = 0; i < 12345; i += 1) {
    const quantity = i < 1500 ? 0 : i < 3500 ? 2 : 10;
    items.push({ id: i + 1, name: `Item ${i}`, sku: `S-${i}`, quantity, low_stock: 5, unit_cost: 1, category: 'Bulk' });
  }
  return items;
}

test("the report's counts are grouped as each region writes them, on screen and on paper", () => {
  const summary = summarize(manyItems());
  // language: [products, low, out, needing reorder]
  const cases = {
    en: ['12,345', '2,000', '1,500', '3,500'],
    de: ['12.345', '2.000', '1.500', '3.500'],
    fr: ['12\u202F345', '2\u202F000', '1\u202F500', '3\u202F500'],
    es: ['12.345', '2000', '1500', '3500'],
    it: ['12.345', '2000', '1500', '3500'],
    nl: ['12.345', '2.000', '1.500', '3.500'],
    'pt-BR': ['12.345', '2.000', '1.500', '3.500'],
  };
  for (const [language, [products, low, out, reorder]] of Object.entries(cases)) {
    const shown = summaryFigures(summary, 'EUR', language);
    assert.deepEqual([shown.products, shown.low, shown.out, shown.reorder], [products, low, out, reorder], language);
    const paper = reportForPaper(summary, 'EUR', '', language);
    const rows = Object.fromEntries(paper.blocks[0].rows);
    assert.deepEqual([rows.Products, rows['Low stock'], rows['Out of stock']], [products, low, out], `${language} on paper`);
    assert.equal(paper.blocks[1].rows[0][1], products, `${language}: the category's items on paper`);
  }
});
