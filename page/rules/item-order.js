// The list's order and bringing the page's copy of the list up to date from
// the rows a write changed, without reading every item again. Pure: what it
// keeps about a list array is worked out from that array alone.
//
// list_items answers the items by name, then id; names compare as the store
// compares them, by their UTF-8 bytes, which is the order of their code
// points. JavaScript's own < compares UTF-16 units, which differs for
// characters beyond U+FFFF against U+E000..U+FFFF: those units are moved so
// that the first differing unit decides as the code points would.

import { status } from './format.js';

function unitRank(unit) {
  if (unit >= 0xe000) return unit - 0x800; // U+E000..U+FFFF just below the surrogates
  if (unit >= 0xd800) return unit + 0x2000; // surrogates: code points above U+FFFF, last
  return unit;
}

export function compareNames(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(i);
    if (x !== y) return unitRank(x) - unitRank(y);
  }
  return a.length - b.length;
}

export function compareItems(a, b) {
  return compareNames(String(a.name ?? ''), String(b.name ?? '')) || Number(a.id) - Number(b.id);
}

// Where row goes in the sorted list items: the first index whose item
// sorts after it.
function placeOf(items, row) {
  let lo = 0;
  let hi = items.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (compareItems(items[mid], row) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Past this many moved rows, sorting once is cheaper than one insertion each.
const SORT_AFTER = 64;

// What is kept per list array, made once and handed on to the array a patch
// answers: where each item is (id -> index) and how many items are low and
// out. A patch that only changes rows in place carries both over, so a write
// at 100,000 items touches the changed rows, not every item.
const kept = new WeakMap();

function keptOf(items) {
  let k = kept.get(items);
  if (!k) {
    k = { at: null, counts: null };
    kept.set(items, k);
  }
  return k;
}

// The item id's index in items, or -1.
function positionOf(items, id) {
  const k = keptOf(items);
  if (!k.at) k.at = new Map(items.map((it, i) => [Number(it.id), i]));
  const i = k.at.get(id);
  return i === undefined ? -1 : i;
}

// How many of items are low and out: { low, out }.
export function statusCounts(items) {
  const k = keptOf(items);
  if (!k.counts) {
    k.counts = { low: 0, out: 0 };
    for (const it of items) tallyItem(k.counts, it, 1);
  }
  return { ...k.counts };
}

function tallyItem(counts, it, by) {
  const st = status(it);
  if (st !== 'ok') counts[st] += by;
}

// The list items (sorted by compareItems) with rows (changed or new items,
// as get_items answers them) put in their places and the ids in missing
// taken out. Answers a new array, so that whatever keeps lookups over the
// old one sees that the list changed; the items left alone are the same
// objects. When only rows already listed change, keeping their names, each
// is put at its known place; otherwise one pass over the list, then a binary
// search per moved row.
export function patchItems(items, rows, missing = []) {
  const inPlace = !missing.length && rows.every((row) => {
    const i = positionOf(items, Number(row.id));
    return i >= 0 && compareNames(String(items[i].name ?? ''), String(row.name ?? '')) === 0;
  });
  if (inPlace) return replaceRows(items, rows);
  const changed = new Map(rows.map((row) => [Number(row.id), row]));
  const gone = new Set(missing.map(Number));
  const moved = [];
  let out = items.slice();
  let removed = false;
  for (let i = 0; i < out.length; i++) {
    const id = Number(out[i].id);
    if (gone.has(id)) {
      out[i] = null;
      removed = true;
      continue;
    }
    const row = changed.get(id);
    if (!row) continue;
    changed.delete(id);
    if (compareNames(String(out[i].name ?? ''), String(row.name ?? '')) === 0) {
      out[i] = row;
    } else {
      out[i] = null;
      removed = true;
      moved.push(row);
    }
  }
  // Rows not in the list before are new items.
  moved.push(...changed.values());
  if (removed) out = out.filter((it) => it !== null);
  if (moved.length > SORT_AFTER) return out.concat(moved).sort(compareItems);
  for (const row of moved) out.splice(placeOf(out, row), 0, row);
  return out;
}

// items with each of rows at the place of the item of its id, carrying the
// kept positions and counts over.
function replaceRows(items, rows) {
  const before = keptOf(items);
  const out = items.slice();
  const counts = before.counts && { ...before.counts };
  for (const row of rows) {
    const i = before.at.get(Number(row.id));
    if (counts) {
      tallyItem(counts, out[i], -1);
      tallyItem(counts, row, 1);
    }
    out[i] = row;
  }
  kept.set(out, { at: before.at, counts });
  return out;
}
