// The report as it goes on paper: the blocks print_report draws, composed
// from summarize's figures. Pure, so node tests it.

import { money, num } from './format.js';
import { t } from './i18n.js';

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

// The summary's figures as the report writes them on screen and on paper:
// money, and every count and quantity grouped the region's way ("12.345"
// in German), never the bare number.
export function summaryFigures(summary, code, language = 'en') {
  const m = (v) => money(v, code, language);
  const n = (v) => num(v, language);
  return {
    cost: m(summary.cost),
    retail: m(summary.retail),
    profit: m(summary.profit),
    products: n(summary.products),
    units: n(summary.units),
    low: n(summary.low),
    out: n(summary.out),
    reorder: n(summary.reorder.length),
  };
}

// summary: summarize(items); code: the currency code; date: the date text;
// language: the interface language, whose region writes the figures.
export function reportForPaper(summary, code, date, language = 'en') {
  const m = (v) => money(v, code, language);
  const n = (v) => num(v, language);
  const f = summaryFigures(summary, code, language);
  const blocks = [
    {
      heading: t('Summary'),
      columns: [left(t('Figure'), 2), right(t('Value'))],
      rows: [
        [t('Stock value (cost)'), f.cost],
        [t('Retail value'), f.retail],
        [t('Potential profit'), f.profit],
        [t('Products'), f.products],
        [t('Units on hand'), f.units],
        [t('Low stock'), f.low],
        [t('Out of stock'), f.out],
      ],
    },
    {
      heading: t('Value by category'),
      columns: [left(t('Category'), 3), right(t('Items')), right(t('Units')), right(t('Cost value'), 1.5), right(t('Retail value'), 1.5)],
      rows: summary.categories.map((g) => [g.key, n(g.count), n(g.units), m(g.cost), m(g.retail)]),
    },
  ];
  const groups = reorderBySupplier(summary.reorder);
  if (!groups.length) {
    blocks.push({ heading: t('Needs reordering'), columns: [left(t('Everything is well stocked.'))], rows: [] });
  }
  for (const { supplier, items } of groups) {
    blocks.push({
      heading: t('Needs reordering · {supplier}', { supplier: supplier || t('No supplier') }),
      columns: [left(t('Item'), 3), left(t('SKU'), 1.5), right(t('On hand')), right(t('Low-stock at')), right(t('Unit cost'))],
      rows: items.map((it) => [
        String(it.name ?? ''),
        String(it.sku ?? ''),
        n(it.quantity),
        n(it.low_stock),
        m(it.unit_cost),
      ]),
    });
  }
  return { title: t('Inventory report'), date, blocks };
}
