// Purchase orders' rules, apart from the page: the draft as the order
// editor keeps it, what goes to save_order, what a delivery still owes, and
// how what came reads beside what was ordered.
//
// A draft is { id (0 for a new order), supplier, note, lines: [{ id, name,
// sku, quantity, unit_cost }] } with quantity and unit_cost as typed (text),
// in the interface language's region (language, rules/region.js).

import { fieldText, readTyped } from './region.js';
import { t, tc } from './i18n.js';

export function supplierLabel(supplier) {
  return supplier && String(supplier).trim() ? String(supplier) : t('No supplier');
}

// An order's status as shown; the store's word stays the key (and the
// badge's class).
export function statusWord(status) {
  switch (status) {
    case 'draft':
      return tc('order status', 'draft');
    case 'sent':
      return tc('order status', 'sent');
    case 'partly received':
      return tc('order status', 'partly received');
    case 'received':
      return tc('order status', 'received');
    case 'cancelled':
      return tc('order status', 'cancelled');
    default:
      return String(status);
  }
}

// A quantity as the supplier sells it: "2 × 24 = 48" when it is whole
// packs of more than one piece, else the number alone (written by n).
export function packText(quantity, pack, n = String) {
  const q = Number(quantity);
  const p = Number(pack) || 1;
  if (p <= 1 || !(q > 0) || q % p !== 0) return n(q);
  return `${n(q / p)} \u00D7 ${n(p)} = ${n(q)}`;
}

// Whether a typed quantity is not a whole number of the line's packs.
export function offPack(quantity, pack, language = 'en') {
  const q = readTyped(quantity, language);
  const p = Number(pack) || 1;
  return p > 1 && q > 0 && q % p !== 0;
}

// A suggested group of suggest_orders as a new draft.
export function draftFromSuggestion(group, language = 'en') {
  return {
    id: 0,
    supplier: group.supplier || '',
    note: '',
    lines: group.lines.map((l) => ({
      id: l.id,
      name: l.name,
      sku: l.sku,
      quantity: fieldText(l.suggested, language),
      unit_cost: fieldText(l.unit_cost, language),
      order_pack: Number(l.order_pack) || 1,
    })),
  };
}

// A draft order of get_order, to edit: the lines ordered.
export function draftFromOrder(order, language = 'en') {
  return {
    id: order.id,
    supplier: order.supplier || '',
    note: order.note || '',
    lines: order.lines
      .filter((l) => l.ordered > 0)
      .map((l) => ({
        id: l.id,
        name: l.name,
        sku: l.sku,
        quantity: fieldText(l.ordered, language),
        unit_cost: fieldText(l.unit_cost, language),
        order_pack: Number(l.order_pack) || 1,
      })),
  };
}

// The item added as a line of 1 at its unit cost, unless it is on the draft.
export function addLine(draft, item, language = 'en') {
  if (draft.lines.some((l) => l.id === Number(item.id))) return draft;
  const line = { id: Number(item.id), name: item.name, sku: item.sku || '', quantity: '1', unit_cost: fieldText(item.unit_cost, language) };
  return { ...draft, lines: [...draft.lines, line] };
}

// What save_order takes, or { refused: { index, field } } for the first line
// whose quantity or cost is no number of 0 or more.
export function orderToSave(draft, language = 'en') {
  const lines = [];
  for (let index = 0; index < draft.lines.length; index++) {
    const l = draft.lines[index];
    const quantity = readTyped(l.quantity, language);
    const cost = String(l.unit_cost).trim() === '' ? 0 : readTyped(l.unit_cost, language);
    if (!(quantity >= 0)) return { refused: { index, field: 'quantity' } };
    if (!(cost >= 0)) return { refused: { index, field: 'unit_cost' } };
    lines.push({ id: l.id, quantity, unit_cost: cost });
  }
  return { order: { id: draft.id, supplier: draft.supplier.trim(), note: draft.note, lines } };
}

// The draft's total at the typed figures (a line not yet a number counts 0).
export function draftTotal(draft, language = 'en') {
  let total = 0;
  const n = (text) => readTyped(text, language) || 0;
  for (const l of draft.lines) total += n(l.quantity) * n(l.unit_cost);
  return total;
}

// The receive dialog's lines for an order: what is still to come of each
// line at the order's cost, as item id -> { qty, cost } texts; a line bought
// by the case also has its pack, so its cost may be typed per case.
export function openLines(order, language = 'en') {
  const open = new Map();
  for (const l of order.lines) {
    const rest = l.ordered - l.received;
    if (!(rest > 0)) continue;
    const entry = { qty: fieldText(rest, language), cost: fieldText(l.unit_cost, language), bad: {} };
    if (Number(l.order_pack) > 1) entry.pack = Number(l.order_pack);
    open.set(l.id, entry);
  }
  return open;
}

// The cost a received line books per piece, from the cost typed: per piece
// as typed, or, where the line is bought by the case and its cost was typed
// per case, that cost shared over the pack (the stock's average is worked
// per piece).
export function pieceCost(typed, entry) {
  return entry.per === 'case' && entry.pack > 1 ? typed / entry.pack : typed;
}

// Whether a line's units came at another cost than ordered (to the cent,
// as shown): false before anything came.
export function receivedCostDiffers(line) {
  if (line.received_cost === null || line.received_cost === undefined) return false;
  return Math.round(line.received_cost * 100) !== Math.round(line.unit_cost * 100);
}

// A line's deliveries as words, each with its cost: "14 at $15.00 · 6 at
// $17.10 (as ordered)"; a delivery that gave no cost came as ordered. money
// writes an amount; num a quantity.
export function deliveriesText(line, money, num) {
  return (line.receipts || [])
    .map((r) => {
      const values = { n: num(r.quantity), cost: money(r.unit_cost) };
      // TRANSLATORS: one delivery of an order line: "14 at $15.00".
      return r.cost_given ? t('{n} at {cost}', values) : t('{n} at {cost} (as ordered)', values);
    })
    .join(' · ');
}

// Whether two drafts differ in anything the user could have typed.
export function draftsDiffer(a, b) {
  return JSON.stringify(a) !== JSON.stringify(b);
}
