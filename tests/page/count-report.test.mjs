// The report of an applied count: what each booked line reads as, on paper
// and in CSV.
import test from 'node:test';
import assert from 'node:assert/strict';
import { countReport, countReportForCsv, countReportForPaper } from '../../page/rules/count-report.js';
import { setCatalog } from '../../page/rules/i18n.js';

const items = new Map([
  [1, { id: 1, name: 'Bolt', sku: 'BO-6', quantity: 7 }],
  [2, { id: 2, name: 'Glue, "strong"', sku: '', quantity: 0.3 }],
]);
const answer = {
  changed: 3,
  unchanged: 2,
  skipped: 0,
  lines: [
    { id: 1, counted: 7, change: -3, quantity: 7, unit_cost: 0.1 },
    { id: 2, counted: 0.3, change: 0.2, quantity: 0.3, unit_cost: 1.5 },
    { id: 9, counted: 4, change: 4, quantity: 4, unit_cost: 2 },
  ],
};
const applied = new Date(Date.UTC(2026, 11, 16, 18, 5));

test('each booked line: expected is counted less the change; value at cost in cents', () => {
  const report = countReport(answer, items, applied, '  Shelf A ');
  assert.deepEqual(
    report.lines.map((l) => [l.name, l.sku, l.expected, l.counted, l.change, l.value]),
    [
      ['Bolt', 'BO-6', 10, 7, -3, -0.3],
      ['Glue, "strong"', '', 0.1, 0.3, 0.2, 0.3],
      ['Item 9', '', 0, 4, 4, 8],
    ],
  );
  assert.equal(report.value, 8);
  assert.equal(report.reference, 'Shelf A');
  assert.equal(report.unchanged, 2);
});

test('on paper: figures with signs and money; as CSV: plain numbers', () => {
  const report = countReport(answer, items, applied, 'Shelf A');
  const paper = countReportForPaper(report, 'USD', '16 Dec 2026, 18:05');
  assert.equal(paper.title, 'Stock count');
  assert.equal(paper.date, '16 Dec 2026, 18:05 · Shelf A');
  assert.deepEqual(paper.blocks[0].rows, [
    ['Lines with a difference', '3'],
    ['Lines counted without a difference', '2'],
    ['Difference at cost', '$8.00'],
  ]);
  assert.deepEqual(paper.blocks[1].rows[0], ['Bolt', 'BO-6', '10', '7', '-3', '$-0.30']);
  assert.deepEqual(paper.blocks[1].rows[2], ['Item 9', '', '0', '4', '+4', '$8.00']);
  const csv = countReportForCsv(report, '16 Dec 2026, 18:05');
  assert.equal(csv.blocks.length, 1);
  assert.deepEqual(
    csv.blocks[0].columns.map((c) => c.label),
    ['Item', 'SKU', 'Expected', 'Counted', 'Difference', 'Value at cost'],
  );
  assert.deepEqual(csv.blocks[0].rows[0], ['Bolt', 'BO-6', '10', '7', '-3', '-0.3']);
});

test("the report's words are the interface language's at the time it is made, its figures the region's", () => {
  const report = countReport(answer, items, applied, '');
  setCatalog('de', {
    'Stock count': 'Inventur',
    'Differences booked': 'Gebuchte Abweichungen',
    Item: 'Artikel',
    'Value at cost': 'Wert zum Einkaufspreis',
    'Lines with a difference': 'Positionen mit Abweichung',
    'Item {id}': 'Artikel {id}',
  });
  try {
    const paper = countReportForPaper(countReport(answer, items, applied, ''), 'EUR', '16.12.2026, 18:05', 'de');
    assert.equal(paper.title, 'Inventur');
    assert.equal(paper.blocks[1].heading, 'Gebuchte Abweichungen');
    assert.deepEqual(paper.blocks[0].rows[0], ['Positionen mit Abweichung', '3']);
    assert.deepEqual(
      paper.blocks[1].columns.map((c) => c.label),
      ['Artikel', 'SKU', 'Expected', 'Counted', 'Difference', 'Wert zum Einkaufspreis'],
      'a text the catalog lacks stays English',
    );
    assert.deepEqual(paper.blocks[1].rows[1].slice(2), ['0,1', '0,3', '+0,2', '0,30\u00a0€']);
    assert.equal(paper.blocks[1].rows[2][0], 'Artikel 9');
    const csv = countReportForCsv(report, '16.12.2026, 18:05');
    assert.equal(csv.title, 'Inventur');
    assert.equal(csv.blocks[0].columns[0].label, 'Artikel');
    assert.deepEqual(csv.blocks[0].rows[1].slice(2), ['0.1', '0.3', '0.2', '0.3'], 'the CSV keeps plain numbers');
  } finally {
    setCatalog('en', {});
  }
  assert.equal(countReportForPaper(report, 'USD', '').title, 'Stock count');
});
