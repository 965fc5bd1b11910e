// How an import preview and its result read: pure, no DOM.

const FIELD_LABEL = {
  name: 'Name',
  sku: 'SKU',
  category: 'Category',
  quantity: 'Quantity',
  unit_cost: 'Unit cost',
  unit_price: 'Sell price',
  low_stock: 'Low-stock alert at',
  supplier: 'Supplier',
  notes: 'Notes',
  barcode: 'Barcode',
};

const ACTION_LABEL = {
  create: 'New',
  update: 'Update',
  unchanged: 'Unchanged',
  skipped: 'Skipped',
  error: 'Error',
};

// "12 new · 30 updated · 958 unchanged", then " · 3 skipped" when rows had
// nothing to import (image rows of a product export) and " · 5 barcodes to
// add" when the file adds barcodes to items; nothing to import while no
// column gives the name.
export function countsLine(preview) {
  if (preview.refused) return 'Nothing to import';
  const skipped = Number(preview.skipped || 0);
  return (
    `${preview.create} new · ${preview.update} updated · ${preview.unchanged} unchanged` +
    (skipped > 0 ? ` · ${skipped} skipped` : '') +
    barcodesText(preview.barcodes, 'to add')
  );
}

// " · 1 barcode added", "" for none.
function barcodesText(count, done) {
  const n = Number(count || 0);
  return n > 0 ? ` · ${n} ${n === 1 ? 'barcode' : 'barcodes'} ${done}` : '';
}

// The Import button says what it will import: "Import 12 new, 30 updated".
export function importButtonText(preview) {
  if (!preview || preview.refused) return 'Import';
  const create = Number(preview.create || 0);
  const update = Number(preview.update || 0);
  if (!create && !update) return 'Import (nothing changes)';
  const parts = [];
  if (create) parts.push(`${create} new`);
  if (update) parts.push(`${update} updated`);
  return `Import ${parts.join(', ')}`;
}

// The offer over the preview when the file's quantities of items that moved
// since the last import are older than the store's; '' for none.
export function olderQuantitiesText(preview) {
  const n = Number(preview.older_quantities || 0);
  if (n === 0) return '';
  return n === 1
    ? '1 item has sold or received stock since the last import: its quantity in the file is older.'
    : `${n} items have sold or received stock since the last import: their quantities in the file are older.`;
}

// The offer over the preview when rows would make a second item of a name
// the store has; '' for none.
export function namesakesText(preview) {
  const n = Number(preview.namesakes || 0);
  if (n === 0) return '';
  return n === 1
    ? '1 row has the name of an item in the store and would make a second one.'
    : `${n} rows have the names of items in the store and would make second ones.`;
}

// A stored item's quantity kept against the file's: "keeps 3 (file: 4)".
export function keptText(kept, inFile) {
  return `keeps ${kept} (file: ${inFile})`;
}

// "Imported: 12 new, 30 updated", then " · 5 barcodes added" when any were.
export function importedText(result) {
  return `Imported: ${result.created} new, ${result.updated} updated` + barcodesText(result.barcodes, 'added');
}

// What a column of the file fills: the field's label, or null when ignored.
export function fieldLabel(field) {
  return field === null || field === undefined ? null : FIELD_LABEL[field] || String(field);
}

export function actionLabel(action) {
  return ACTION_LABEL[action] || String(action);
}

// The rows with errors, shown and not: 0 when the file can be imported.
export function errorCount(preview) {
  return preview.errors.length + Number(preview.more_errors || 0);
}

// Under the listed errors, how many more there are; '' when none.
export function moreErrorsText(preview) {
  const more = Number(preview.more_errors || 0);
  if (more === 0) return '';
  return `… and ${more} more ${more === 1 ? 'row' : 'rows'} with errors`;
}

// Why Import is off, or '' when it is on: it is off while no column gives
// the name and while any row has errors.
export function blockedText(preview) {
  if (preview.refused) return `${preview.refused}: choose Name for the column that names the items.`;
  const n = errorCount(preview);
  if (n === 0) return '';
  return `Nothing can be imported while ${n === 1 ? '1 row has' : `${n} rows have`} errors.`;
}

// Under the listed warnings, how many more there are; '' when none.
export function moreWarningsText(preview) {
  const more = Number(preview.more_warnings || 0);
  if (more === 0) return '';
  return `… and ${more} more ${more === 1 ? 'warning' : 'warnings'}`;
}

// An updated row's change of one field: "10 → 15"; a blank text as "(blank)".
export function changeText(change) {
  const side = (value) => (value === '' || value === null || value === undefined ? '(blank)' : String(value));
  return `${side(change.old)} → ${side(change.new)}`;
}

// The fields the sample table shows, in the file's column order: each
// mapped field once, then any field an updated row changes that no column
// shows (a variant's name made from two columns).
export function sampleFields(columns, sample = []) {
  const fields = columns.map((column) => column.field).filter((field) => field !== null && field !== undefined);
  for (const row of sample) {
    for (const change of row.changes || []) {
      if (!fields.includes(change.field)) fields.push(change.field);
    }
  }
  return fields;
}
