// The item's fields on the page, in the record's order: the one list the
// editor, the import's choices and the SKU rule go by. Pure, no DOM.

// key: the record's key; id: the editor's field; label: the field's name in
// lists and choices; editorLabel: the editor's label where it says more;
// kind: 'text' or 'number'; step: a number field's step in the editor.
export const ITEM_FIELDS = Object.freeze([
  { key: 'name', id: 'fName', label: 'Name', kind: 'text' },
  { key: 'sku', id: 'fSku', label: 'SKU', kind: 'text' },
  { key: 'category', id: 'fCat', label: 'Category', kind: 'text' },
  { key: 'quantity', id: 'fQty', label: 'Quantity', editorLabel: 'Quantity on hand', kind: 'number', step: 'any' },
  { key: 'unit_cost', id: 'fCost', label: 'Unit cost', kind: 'number', step: '0.01' },
  { key: 'unit_price', id: 'fPrice', label: 'Sell price', kind: 'number', step: '0.01' },
  { key: 'low_stock', id: 'fLow', label: 'Low-stock alert at', kind: 'number', step: 'any' },
  { key: 'supplier', id: 'fSup', label: 'Supplier', kind: 'text' },
  { key: 'notes', id: 'fNotes', label: 'Notes', kind: 'text' },
]);

export const editorLabel = (field) => field.editorLabel || field.label;

// The one rule of SKU identity, as the program's core has it: two SKUs are
// the same when their trimmed texts are equal with letters compared without
// case. SKUs are stored trimmed.
export function skuKey(sku) {
  return String(sku ?? '')
    .trim()
    .toLowerCase();
}
