// The fields the columns of an imported file fill, as the user chooses
// them in the preview: pure, no DOM.

import { t, tn } from './i18n.js';
import { fieldLabel } from './import-text.js';

// The fields a column can fill, in the order the choice offers them.
export const FIELD_CHOICES = Object.freeze([
  'name',
  'sku',
  'category',
  'quantity',
  'unit_cost',
  'unit_price',
  'low_stock',
  'supplier',
  'notes',
  'barcode',
]);

const NUMBER_FIELDS = new Set(['quantity', 'unit_cost', 'unit_price', 'low_stock']);

// The choice a preview's columns stand for: one field key or null per
// column, in the file's order, as preview_import and import_csv take it.
export function choiceOf(columns) {
  return columns.map((column) => (column.field === undefined || column.field === null ? null : column.field));
}

// The choice after the column at index is set to field (null: not
// imported). A field fills one column only: the column that had it before
// is set to not imported.
export function chooseField(choice, index, field) {
  const wanted = field === '' || field === undefined ? null : field;
  return choice.map((current, i) => {
    if (i === index) return wanted;
    return wanted !== null && current === wanted ? null : current;
  });
}

// Under a column's choice, how it was read: its numbers' decimal mark, and
// the field recognition also saw in it (a second quantity column, one per
// location) while another column fills that field. '' when nothing to say.
export function columnNote(column, field) {
  const notes = [];
  if (NUMBER_FIELDS.has(field) && column.decimal) {
    notes.push(column.decimal === 'comma' ? t('decimal comma: 1.234,50') : t('decimal point: 1,234.50'));
  }
  if (column.also && column.also !== field) notes.push(t('could also be {field}', { field: fieldLabel(column.also) }));
  return notes.join(' · ');
}

// Where the preview's fields came from, said above the list; '' when the
// user chose them here.
export function columnsFromText(from) {
  if (from === 'remembered') return t('as chosen the last time a file with these columns was imported');
  if (from === 'recognised') return t('as recognised from the names of the columns');
  return '';
}

// The columns drawn with a choice: the first `first` ones and any further
// one that fills a field. A file thousands of columns wide would otherwise
// fill the dialog with thousands of choices; the rest stay not imported.
export function drawnColumns(choice, first = 200) {
  return choice.map((field, i) => (i < first || field !== null ? i : -1)).filter((i) => i >= 0);
}

// Under the list, the columns left out of it; '' when none.
export function hiddenColumnsText(total, drawn) {
  const n = total - drawn;
  if (n <= 0) return '';
  return tn('… and {n} more column, not imported', '… and {n} more columns, not imported', n);
}
