// The stock count's rules apart from its drawing: what a scanned code finds,
// each line's difference, the totals and the not-counted list. Pure, so node
// tests it (tests/page).

import { lower, plain } from './format.js';
import { t } from './i18n.js';
import { skuKey } from './item-fields.js';
import { categoryKey } from './report-summary.js';

// A code as scanned or typed, compared as SKUs are: trimmed, A-Z without case.
export const codeKey = skuKey;

// Code key -> the items whose SKU has that key. Items without a SKU are
// left out: an empty scan finds nothing.
export function skuIndex(items) {
  const index = new Map();
  for (const it of items) {
    const key = codeKey(it.sku);
    if (!key) continue;
    const found = index.get(key);
    if (found) found.push(it);
    else index.set(key, [it]);
  }
  return index;
}

// What a scan of text finds, in this order:
//   { kind: 'empty' }             nothing but white space was scanned;
//   { kind: 'item', item, pack }  exactly one item has that SKU (pack 1);
//   { kind: 'choices', items }    several items share that SKU, or, with no
//                                 SKU match, the items whose name holds it;
//   { kind: 'none', code }        nothing matches; code is the trimmed text.
// A scan that finds no SKU is asked of the store's codes (lookUpSku answers
// null) before the names are searched (lookUpName).
export function lookUp(index, items, text) {
  return lookUpSku(index, text) || lookUpName(items, text);
}

// The SKU part of lookUp: empty, item or choices, or null when no SKU is
// the text.
export function lookUpSku(index, text) {
  const key = codeKey(text);
  if (!key) return { kind: 'empty' };
  const bySku = index.get(key);
  if (bySku && bySku.length === 1) return { kind: 'item', item: bySku[0], pack: 1 };
  if (bySku) return { kind: 'choices', items: bySku };
  return null;
}

// The name part of lookUp, for a text no SKU or barcode is.
export function lookUpName(items, text) {
  const byName = items.filter((it) => lower(it.name).includes(lower(text).trim()));
  if (byName.length) return { kind: 'choices', items: byName };
  return { kind: 'none', code: String(text).trim() };
}

// What a scan finds when the store's find_code answered code ({id, pack} or
// null) for a text no SKU in the list is: the item with the code's pack,
// else what the names give. byId: Map item id -> item; an item the list does
// not hold yet is known by its id alone.
export function lookUpCode(code, byId, items, text) {
  if (!code) return lookUpName(items, text);
  const id = Number(code.id);
  const pack = Number(code.pack);
  return { kind: 'item', item: byId.get(id) || { id }, pack: Number.isInteger(pack) && pack >= 1 ? pack : 1 };
}

// The words on a line for what its last scan added: "+24".
export function addedText(added) {
  return added ? `+${added}` : '';
}

// The change applying books for a line: counted minus the quantity on hand
// when it was counted (onHandAtCount), so movements made since are kept; a
// line of an older draft, which has no such quantity, is measured against
// the quantity on hand now. null for a line whose item is gone.
export function difference(counted, it, onHandAtCount) {
  if (!it) return null;
  const base = onHandAtCount === undefined || onHandAtCount === null ? it.quantity : onHandAtCount;
  return counted - (Number(base) || 0);
}

// How much the item moved since its line was counted (0 when it did not,
// or when the line does not know).
export function movedSince(it, onHandAtCount) {
  if (!it || onHandAtCount === undefined || onHandAtCount === null) return 0;
  return (Number(it.quantity) || 0) - onHandAtCount;
}

// The words beside a line whose item moved after it was counted, the
// quantity written the language's way.
export function movedSinceText(moved, language = 'en') {
  if (!moved) return '';
  const n = plain(Math.round(Math.abs(moved) * 1e6) / 1e6, language);
  // TRANSLATORS: beside a counted line: {n} pieces were sold after it was counted
  if (moved < 0) return t('sold {n} since counted', { n });
  // TRANSLATORS: beside a counted line: {n} pieces came in after it was counted
  return t('{n} in since counted', { n });
}

// counted: Map item id -> counted value; byId: Map item id -> item;
// onHandAt: Map item id -> quantity on hand when counted.
// Lines of items deleted since they were counted are lines, but have no
// difference and no value.
// (forEach: the web view runs it several times faster than for…of with
// destructuring, and this runs at every scan.)
export function countTotals(counted, byId, onHandAt = new Map()) {
  let differing = 0;
  let value = 0;
  counted.forEach((n, id) => {
    const it = byId.get(id);
    const diff = difference(n, it, onHandAt.get(id));
    if (!diff) return;
    differing++;
    value += diff * (Number(it.unit_cost) || 0);
  });
  return { lines: counted.size, differing, value };
}

// The categories of items, as the report names them, in alphabetical order.
export function categoriesOf(items) {
  return [...new Set(items.map(categoryKey))].sort((a, b) => a.localeCompare(b));
}

// The items not counted yet, in list order, of one category or of all
// when category is empty.
export function notCounted(items, counted, category) {
  return items.filter(
    (it) => !counted.has(Number(it.id)) && (!category || categoryKey(it) === category),
  );
}

// The draft as get_count answers it, for the view: started (null when no
// count is open), counted as a Map item id -> value, onHandAt as a Map item
// id -> the quantity on hand when counted (lines of older drafts have none),
// and order, the item ids with the latest counted first (the store lists the
// first counted first).
export function draftFromStore(value) {
  const counted = new Map();
  const onHandAt = new Map();
  for (const line of (value && value.lines) || []) {
    counted.set(Number(line.id), Number(line.counted));
    const at = line.on_hand_at_count;
    if (at !== undefined && at !== null) onHandAt.set(Number(line.id), Number(at));
  }
  return {
    started: (value && value.started) || null,
    counted,
    onHandAt,
    order: [...counted.keys()].reverse(),
  };
}

// Puts id at the front of order, in place, and answers the place its line
// had: its old index, or order's old length when it was not there. With
// toTop false a line already there keeps its place (a typed count does not
// move the line being typed in).
export function placeLine(order, id, toTop = true) {
  const at = order.indexOf(id);
  if (at >= 0 && !toTop) return at;
  if (at >= 0) order.splice(at, 1);
  order.unshift(id);
  return at >= 0 ? at : order.length - 1;
}
