// The report as it goes on paper: the blocks print_report draws, composed
// from summarize's figures. Pure, so node tests it.

import { money, num } from './format.js';

const right = (label, width = 1) => ({ label, right: true, width });
const left = (label, width = 1) => ({ label, right: false, width });

// The reorder list grouped by supplier (suppliers in name order, items
// without one last), each group with what the supplier needs to know.
export function reorderBySupplier(reorder) {
  const groups = new Map();
  for (const it of reorder) {
    const key = String(it.supplier ?? '').trim();
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(it);
  }
  const keys = [...groups.keys()].sort((a, b) => {
    if (!a || !b) return a ? -1 : b ? 1 : 0;
    return a.localeCompare(b);
  });
  return keys.map((key) => ({ supplier: key, items: groups.get(key) }));
}

// summary: summarize(items); code: the currency code; date: the date text;
// language: the interface language, whose region writes the figures.
export function reportForPaper(summary, code, date, language = 'en') {
  const m = (v) => money(v, code, language);
  const n = (v) => num(v, language);
  const blocks = [
    {
      heading: 'Summary',
      columns: [left('Figure', 2), right('Value')],
      rows: [
        ['Stock value (cost)', m(summary.cost)],
        ['Retail value', m(summary.retail)],
        ['Potential profit', m(summary.profit)],
        ['Products', String(summary.products)],
        ['Units on hand', n(summary.units)],
        ['Low stock', String(summary.low)],
        ['Out of stock', String(summary.out)],
      ],
    },
    {
      heading: 'Value by category',
      columns: [left('Category', 3), right('Items'), right('Units'), right('Cost value', 1.5), right('Retail value', 1.5)],
      rows: summary.categories.map((g) => [g.key, String(g.count), n(g.units), m(g.cost), m(g.retail)]),
    },
  ];
  const groups = reorderBySupplier(summary.reorder);
  if (!groups.length) {
    blocks.push({ heading: 'Needs reordering', columns: [left('Everything is well stocked.')], rows: [] });
  }
  for (const { supplier, items } of groups) {
    blocks.push({
      heading: `Needs reordering · ${supplier || 'No supplier'}`,
      columns: [left('Item', 3), left('SKU', 1.5), right('On hand'), right('Low-stock at'), right('Unit cost')],
      rows: items.map((it) => [
        String(it.name ?? ''),
        String(it.sku ?? ''),
        n(it.quantity),
        n(it.low_stock),
        m(it.unit_cost),
      ]),
    });
  }
  return { title: 'Inventory report', date, blocks };
}
