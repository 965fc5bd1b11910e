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

// summary: summarize(items); code: the currency code; date: the date text;
// language: the interface language, whose region writes the figures.
export function reportForPaper(summary, code, date, language = 'en') {
  const m = (v) => money(v, code, language);
  const n = (v) => num(v, language);
  const blocks = [
    {
      heading: t('Summary'),
      columns: [left(t('Figure'), 2), right(t('Value'))],
      rows: [
        [t('Stock value (cost)'), m(summary.cost)],
        [t('Retail value'), m(summary.retail)],
        [t('Potential profit'), m(summary.profit)],
        [t('Products'), String(summary.products)],
        [t('Units on hand'), n(summary.units)],
        [t('Low stock'), String(summary.low)],
        [t('Out of stock'), String(summary.out)],
      ],
    },
    {
      heading: t('Value by category'),
      columns: [left(t('Category'), 3), right(t('Items')), right(t('Units')), right(t('Cost value'), 1.5), right(t('Retail value'), 1.5)],
      rows: summary.categories.map((g) => [g.key, String(g.count), n(g.units), m(g.cost), m(g.retail)]),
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
