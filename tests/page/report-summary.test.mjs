// The report's arithmetic: totals, category keys and order, reorder order.
import test from 'node:test';
import assert from 'node:assert/strict';
import { summarize } from '../../page/rules/report-summary.js';

const keys = (s) => s.categories.map((g) => g.key);

test('an empty list sums to zeros', () => {
  assert.deepEqual(summarize([]), {
    cost: 0,
    retail: 0,
    profit: 0,
    units: 0,
    products: 0,
    low: 0,
    out: 0,
    categories: [],
    reorder: [],
  });
});

test('totals count missing figures as 0 and negative quantities as they are', () => {
  const s = summarize([
    { name: 'A', quantity: 2, unit_cost: 1, unit_price: 2, low_stock: 5 },
    { name: 'B', quantity: -2, unit_cost: 1 },
    { name: 'C', quantity: 3, unit_price: 1 },
    { name: 'D' },
  ]);
  assert.equal(s.cost, 0);
  assert.equal(s.retail, 7);
  assert.equal(s.profit, 7);
  assert.equal(s.units, 3);
  assert.equal(s.products, 4);
  assert.equal(s.low, 1);
  assert.equal(s.out, 2);
});

test('category keys: trimmed, "Uncategorized" for blank or missing', () => {
  const s = summarize([
    { name: 'a', category: ' Tools', quantity: 1, unit_cost: 1 },
    { name: 'b', category: 'Tools', quantity: 1, unit_cost: 1 },
    { name: 'c', category: '', quantity: 1, unit_cost: 1 },
    { name: 'd', category: '   ', quantity: 1, unit_cost: 1 },
    { name: 'e', quantity: 1, unit_cost: 1 },
    { name: 'f', category: null, quantity: 1, unit_cost: 1 },
  ]);
  assert.deepEqual(
    s.categories.map((g) => [g.key, g.count, g.units, g.cost]),
    [
      ['Uncategorized', 4, 4, 4],
      ['Tools', 2, 2, 2],
    ],
  );
});

test('category order: cost value first; among equals whole-number keys ascending, then as first met', () => {
  const item = (category, cost) => ({ name: category, category, quantity: 1, unit_cost: cost });
  const cases = [
    // [categories with cost values in list order, expected key order]
    [[['Paint', 6], ['Fruit', 2], ['Tools', 10]], ['Tools', 'Paint', 'Fruit']],
    [[['Zebra', 1], ['Apple', 1]], ['Zebra', 'Apple']],
    [[['Zebra', 1], ['2024', 1], ['7', 1], ['Apple', 1]], ['7', '2024', 'Zebra', 'Apple']],
    // Only canonical whole numbers: a leading zero, a sign or a point makes a text key.
    [[['x', 1], ['07', 1], ['-1', 1], ['1.5', 1], ['10', 1], ['0', 1]], ['0', '10', 'x', '07', '-1', '1.5']],
    // Longer than any safe integer still orders by value.
    [[['123456789012345678901', 1], ['99999999999999999999', 1]], ['99999999999999999999', '123456789012345678901']],
    // A higher cost value beats the whole-number rule.
    [[['7', 1], ['Gold', 3], ['2024', 2]], ['Gold', '2024', '7']],
  ];
  for (const [cats, expected] of cases) {
    assert.deepEqual(keys(summarize(cats.map(([c, v]) => item(c, v)))), expected, JSON.stringify(cats));
  }
});

test('reorder: every out item before every low one, each group in list order', () => {
  const list = [
    { name: 'Apple', quantity: 2, low_stock: 5 },
    { name: 'Bolt', quantity: 0, low_stock: 5 },
    { name: 'Cork', quantity: 9, low_stock: 5 },
    { name: 'Drum', quantity: 1, low_stock: 1 },
    { name: 'Yarn', quantity: -2 },
    { name: 'Zinc', quantity: 0 },
  ];
  assert.deepEqual(
    summarize(list).reorder.map((it) => it.name),
    ['Bolt', 'Yarn', 'Zinc', 'Apple', 'Drum'],
  );
});
