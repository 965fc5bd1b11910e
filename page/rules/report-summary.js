// The report's arithmetic over the item list, apart from its drawing:
// totals, value by category and the reorder list. Pure, so node tests it.

import { status } from './format.js';
import { t } from './i18n.js';

// Category keys that are canonical whole numbers come first, in numeric
// order; compared as digit strings so that no key is too long to order.
const WHOLE_NUMBER = /^(0|[1-9][0-9]*)$/;

function compareWholeNumberKeys(a, b) {
  if (a.length !== b.length) return a.length - b.length;
  return a < b ? -1 : a > b ? 1 : 0;
}

// Highest cost value first; the sort is stable, and equal values keep the
// order of whole-number keys ascending, then the others as first met.
function categoryOrder(groups) {
  const whole = [];
  const others = [];
  for (const g of groups) (WHOLE_NUMBER.test(g.key) ? whole : others).push(g);
  whole.sort((a, b) => compareWholeNumberKeys(a.key, b.key));
  return whole.concat(others).sort((a, b) => b.cost - a.cost);
}

// An item's category as the report groups it: trimmed, or "Uncategorized"
// in the interface's language.
export function categoryKey(it) {
  return (it.category ?? '').toString().trim() || t('Uncategorized');
}

// items in list order -> { cost, retail, profit, units, products, low, out,
// categories: [{ key, count, units, cost, retail }], reorder: [item] }.
export function summarize(items) {
  let cost = 0;
  let retail = 0;
  let units = 0;
  const outs = [];
  const lows = [];
  const groups = new Map();
  for (const it of items) {
    const q = Number(it.quantity) || 0;
    const c = q * (Number(it.unit_cost) || 0);
    const r = q * (Number(it.unit_price) || 0);
    cost += c;
    retail += r;
    units += q;
    const st = status(it);
    if (st === 'low') lows.push(it);
    else if (st === 'out') outs.push(it);
    const key = categoryKey(it);
    let g = groups.get(key);
    if (!g) {
      g = { key, count: 0, units: 0, cost: 0, retail: 0 };
      groups.set(key, g);
    }
    g.count++;
    g.units += q;
    g.cost += c;
    g.retail += r;
  }
  return {
    cost,
    retail,
    profit: retail - cost,
    units,
    products: items.length,
    low: lows.length,
    out: outs.length,
    categories: categoryOrder(groups.values()),
    reorder: outs.concat(lows),
  };
}
