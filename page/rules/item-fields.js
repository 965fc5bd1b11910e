// The item's fields on the page, in the record's order: the one list the
// editor, the import's choices and the SKU rule go by. Pure, no DOM.

import { t } from './i18n.js';

// key: the record's key; id: the editor's field; label: the field's name in
// lists and choices, in English (fieldLabel and editorLabel show it in the
// interface's language, the editor's saying more for the quantity); kind:
// 'text' or 'number'; step: a number field's step in the editor.
export const ITEM_FIELDS = Object.freeze([
  { key: 'name', id: 'fName', label: 'Name', kind: 'text' },
  { key: 'sku', id: 'fSku', label: 'SKU', kind: 'text' },
  { key: 'category', id: 'fCat', label: 'Category', kind: 'text' },
  { key: 'quantity', id: 'fQty', label: 'Quantity', kind: 'number', step: 'any' },
  { key: 'unit_cost', id: 'fCost', label: 'Unit cost', kind: 'number', step: '0.01' },
  { key: 'unit_price', id: 'fPrice', label: 'Sell price', kind: 'number', step: '0.01' },
  { key: 'low_stock', id: 'fLow', label: 'Low-stock alert at', kind: 'number', step: 'any' },
  { key: 'supplier', id: 'fSup', label: 'Supplier', kind: 'text' },
  { key: 'notes', id: 'fNotes', label: 'Notes', kind: 'text' },
]);

// A field's label as shown, in the interface's language (the table keeps
// the English, which the core's own table of fields holds it to).
const SHOWN = {
  name: () => t('Name'),
  sku: () => t('SKU'),
  category: () => t('Category'),
  quantity: () => t('Quantity'),
  unit_cost: () => t('Unit cost'),
  unit_price: () => t('Sell price'),
  low_stock: () => t('Low-stock alert at'),
  supplier: () => t('Supplier'),
  notes: () => t('Notes'),
};

// The label of the field with key; the key itself for one the table lacks.
export function fieldLabel(key) {
  return Object.hasOwn(SHOWN, key) ? SHOWN[key]() : String(key);
}

export const editorLabel = (field) => (field.key === 'quantity' ? t('Quantity on hand') : fieldLabel(field.key));

// The one rule of SKU identity, as the program's core has it: two SKUs are
// the same when their texts, trimmed of Unicode white space and byte-order
// marks, are equal with each letter lowered by its simple lower-case
// mapping (tests/cases/sku-keys.json holds both sides to it). JavaScript's
// \s is that white space but U+0085, and a byte-order mark besides; its
// toLowerCase lowers a whole text but for two letters: İ becomes i and a
// dot, and a closing Σ becomes ς.
const EDGES = /^[\s\u0085]+|[\s\u0085]+$/g;
const SPECIAL = /[\u0130\u03a3]/;

export function skuKey(sku) {
  const text = String(sku ?? '').replace(EDGES, '');
  if (!SPECIAL.test(text)) return text.toLowerCase();
  let key = '';
  for (const ch of text) key += ch === '\u0130' ? 'i' : ch.toLowerCase();
  return key;
}
