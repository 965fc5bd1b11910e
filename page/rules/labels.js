// Label rules: how many labels each item gets and which items get none.
// Pure functions with no DOM and no page state (tests/page runs them).

import { readTyped } from './region.js';
import { plain } from './format.js';
import { t, tn } from './i18n.js';

// The most labels of one item the core takes in one request.
export const MOST_COPIES = 10000;

// Copies for a quantity: one label per unit, a part unit counting as a whole
// one, none for nothing or less.
export function copiesFor(quantity) {
  const q = Number(quantity);
  if (!Number.isFinite(q) || q <= 0) return 0;
  return Math.min(MOST_COPIES, Math.ceil(q - 1e-9));
}

// Copies as typed in the language's region: a whole number from 0 to
// MOST_COPIES ("1.000" in German, "1,000" in English), or null.
export function readCopies(text, language = 'en') {
  const n = readTyped(text, language);
  return Number.isInteger(n) && n >= 0 && n <= MOST_COPIES && !/[-+\u2212]/u.test(String(text)) ? n : null;
}

// entries: [{ item, copies, code }]. The lines to ask labels for (items with
// a SKU or a code chosen, and at least one copy, in order; the code when one
// was chosen) and the names of the items with neither.
export function labelRequestLines(entries) {
  const lines = [];
  const withoutSku = [];
  for (const { item, copies, code } of entries) {
    if (!code && !String(item.sku ?? '').trim()) {
      withoutSku.push(item.name || t('An unnamed item'));
      continue;
    }
    if (copies > 0) lines.push(code ? { id: item.id, copies, code } : { id: item.id, copies });
  }
  return { lines, withoutSku };
}

// The codes a label of an item (as get_item answers it) can print, and the
// one printed unless another is chosen: its first barcode of one piece (the
// code on the goods), else its SKU. [] when it has neither.
export function labelCodes(item) {
  const sku = String(item.sku ?? '').trim();
  const barcodes = (item.barcodes || []).map((b) => ({ code: b.code, pack: Number(b.pack) }));
  const codes = [...barcodes.map((b) => b.code), ...(sku ? [sku] : [])];
  const piece = barcodes.find((b) => b.pack === 1);
  return { codes, chosen: piece ? piece.code : sku || codes[0] || '' };
}

// The labels dialog's entries [{ item, copies, quantity, codes?, code? }] for
// items (the list's rows), barcodes as get_barcodes answers them and copies
// per item: an item with barcodes gets its codes to choose from and the one
// printed unless another is chosen.
export function labelEntries(items, barcodes, copiesOf) {
  const byId = new Map(barcodes.map((b) => [b.id, b.barcodes]));
  return items.map((item) => {
    const entry = { item, copies: copiesOf(item), quantity: item.quantity };
    if (!byId.has(item.id)) return entry;
    const { codes, chosen } = labelCodes({ sku: item.sku, barcodes: byId.get(item.id) });
    return { ...entry, codes, code: chosen };
  });
}

// The note shown before printing when some items have no SKU: the first
// five named, the rest counted.
export function noSkuNote(names) {
  if (!names.length) return '';
  const shown = names.slice(0, 5).join(', ');
  const more = names.length - 5;
  if (more > 0) {
    return tn('No label for {names} and {n} more: they have no SKU.', 'No label for {names} and {n} more: they have no SKU.', more, {
      names: shown,
    });
  }
  return tn('No label for {names}: it has no SKU.', 'No label for {names}: they have no SKU.', names.length, { names: shown });
}

// Millimetres to two places, written the language's way.
function mm(v, language) {
  return plain(Math.round(Number(v) * 100) / 100, language);
}

// How many labels a sheet holds and their size, for the sheet chooser.
export function sheetSummary(sheet, language = 'en') {
  const per = sheet.columns * sheet.rows;
  return tn('{n} label of {width} × {height} mm', '{n} labels of {width} × {height} mm', per, {
    width: mm(sheet.label_width, language),
    height: mm(sheet.label_height, language),
  });
}

// The names of the sheets the program comes with, in the interface's
// language; a sheet of the user's own keeps the name it was given.
const BUILT_IN_NAMES = {
  'a4-63.5x38.1': () => t('A4, 63.5 × 38.1 mm, 21 labels'),
  'a4-99.1x38.1': () => t('A4, 99.1 × 38.1 mm, 14 labels'),
  'a4-38.1x21.2': () => t('A4, 38.1 × 21.2 mm, 65 labels'),
  'letter-2.625x1': () => t('US Letter, 2⅝ × 1 in, 30 labels'),
  'letter-4x2': () => t('US Letter, 4 × 2 in, 10 labels'),
  'roll-62x29': () => t('Roll, 62 × 29 mm, one label a page'),
};

export function sheetName(sheet) {
  const named = !sheet.custom && Object.hasOwn(BUILT_IN_NAMES, sheet.id) ? BUILT_IN_NAMES[sheet.id] : null;
  return named ? named() : String(sheet.name ?? '');
}

// The number of sheets (pages) the labels take after skipping some cells.
export function sheetsNeeded(sheet, skip, total) {
  const per = sheet.columns * sheet.rows;
  if (total <= 0) return 0;
  return Math.ceil((skip + total) / per);
}
