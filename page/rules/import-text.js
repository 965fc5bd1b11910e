// How an import preview and its result read: pure, no DOM.

import { t, tn } from './i18n.js';
import { fieldLabel as itemFieldLabel } from './item-fields.js';
import { fieldText } from './region.js';

// A value of the file or the store as the region writes it: numbers with
// its decimal mark, texts as they are.
const shown = (value, language) => (typeof value === 'number' ? fieldText(value, language) : String(value));

const ACTION_LABEL = {
  create: () => t('New'),
  update: () => t('Update'),
  unchanged: () => t('Unchanged'),
  skipped: () => t('Skipped'),
  error: () => t('Error'),
};

// Counts of the preview's rows, each its own words: "12 new", "1 updated".
const newRows = (n) => tn('{n} new', '{n} new', n);
const updatedRows = (n) => tn('{n} updated', '{n} updated', n);

// "12 new · 30 updated · 958 unchanged", then " · 3 skipped" when rows had
// nothing to import (image rows of a product export) and " · 5 barcodes to
// add" when the file adds barcodes to items; nothing to import while no
// column gives the name.
export function countsLine(preview) {
  if (preview.refused) return t('Nothing to import');
  const skipped = Number(preview.skipped || 0);
  const counts = [
    newRows(Number(preview.create)),
    updatedRows(Number(preview.update)),
    tn('{n} unchanged', '{n} unchanged', Number(preview.unchanged)),
  ];
  if (skipped > 0) counts.push(tn('{n} skipped', '{n} skipped', skipped));
  const barcodes = Number(preview.barcodes || 0);
  if (barcodes > 0) counts.push(tn('{n} barcode to add', '{n} barcodes to add', barcodes));
  return counts.join(' · ');
}

// The Import button says what it will import: "Import 12 new, 30 updated".
export function importButtonText(preview) {
  if (!preview || preview.refused) return t('Import');
  const create = Number(preview.create || 0);
  const update = Number(preview.update || 0);
  if (!create && !update) return t('Import (nothing changes)');
  const parts = [];
  if (create) parts.push(newRows(create));
  if (update) parts.push(updatedRows(update));
  // TRANSLATORS: {what} is what the import makes and changes, as "12 new, 30 updated".
  return t('Import {what}', { what: parts.join(', ') });
}

// The offer over the preview when the file's quantities of items that moved
// since the last import are older than the store's; '' for none.
export function olderQuantitiesText(preview) {
  const n = Number(preview.older_quantities || 0);
  if (n === 0) return '';
  return tn(
    '{n} item has sold or received stock since the last import: its quantity in the file is older.',
    '{n} items have sold or received stock since the last import: their quantities in the file are older.',
    n,
  );
}

// The offer over the preview when rows would make a second item of a name
// the store has; '' for none.
export function namesakesText(preview) {
  const n = Number(preview.namesakes || 0);
  if (n === 0) return '';
  return tn(
    '{n} row has the name of an item in the store and would make a second one.',
    '{n} rows have the names of items in the store and would make second ones.',
    n,
  );
}

// A stored item's quantity kept against the file's: "keeps 3 (file: 4)".
export function keptText(kept, inFile, language = 'en') {
  return t('keeps {kept} (file: {file})', { kept: shown(kept, language), file: shown(inFile, language) });
}

// "Imported: 12 new, 30 updated", then " · 5 barcodes added" when any were.
export function importedText(result) {
  const what = [newRows(Number(result.created)), updatedRows(Number(result.updated))].join(', ');
  const barcodes = Number(result.barcodes || 0);
  const added = barcodes > 0 ? ` · ${tn('{n} barcode added', '{n} barcodes added', barcodes)}` : '';
  return t('Imported: {what}', { what }) + added;
}

// What a column of the file fills: the field's label, or null when ignored.
export function fieldLabel(field) {
  if (field === null || field === undefined) return null;
  // The items' barcodes are a column's field too, though no item field.
  return field === 'barcode' ? t('Barcode') : itemFieldLabel(field);
}

export function actionLabel(action) {
  return Object.hasOwn(ACTION_LABEL, action) ? ACTION_LABEL[action]() : String(action);
}

// The rows with errors, shown and not: 0 when the file can be imported.
export function errorCount(preview) {
  return preview.errors.length + Number(preview.more_errors || 0);
}

// Under the listed errors, how many more there are; '' when none.
export function moreErrorsText(preview) {
  const more = Number(preview.more_errors || 0);
  if (more === 0) return '';
  return tn('… and {n} more row with errors', '… and {n} more rows with errors', more);
}

// Why Import is off, or '' when it is on: it is off while no column gives
// the name and while any row has errors.
export function blockedText(preview) {
  // TRANSLATORS: {why} is the reason as the program says it ("The file has no Name column").
  if (preview.refused) return t('{why}: choose Name for the column that names the items.', { why: t(preview.refused) });
  const n = errorCount(preview);
  if (n === 0) return '';
  return tn('Nothing can be imported while {n} row has errors.', 'Nothing can be imported while {n} rows have errors.', n);
}

// Under the listed warnings, how many more there are; '' when none.
export function moreWarningsText(preview) {
  const more = Number(preview.more_warnings || 0);
  if (more === 0) return '';
  return tn('… and {n} more warning', '… and {n} more warnings', more);
}

// An updated row's change of one field: "10 → 15"; a blank text as "(blank)".
export function changeText(change, language = 'en') {
  const side = (value) => (value === '' || value === null || value === undefined ? t('(blank)') : shown(value, language));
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
