// The fields the columns of an imported file fill, as the user chooses them.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  FIELD_CHOICES,
  chooseField,
  choiceOf,
  columnNote,
  columnsFromText,
  drawnColumns,
  hiddenColumnsText,
} from '../../page/rules/import-columns.js';
import { changeText, moreWarningsText, sampleFields } from '../../page/rules/import-text.js';

test("the choice offers every field of an item, by its key, in the form order, then the item's barcode", () => {
  assert.deepEqual(FIELD_CHOICES, [
    'name', 'sku', 'category', 'quantity', 'unit_cost', 'unit_price', 'low_stock', 'supplier', 'notes', 'barcode',
  ]);
});

test("a preview's columns become the choice sent back: one key or null per column", () => {
  assert.deepEqual(
    choiceOf([{ header: 'Title', field: 'name' }, { header: 'Colour', field: null }, { header: 'x' }]),
    ['name', null, null],
  );
});

test('a field fills one column only: choosing it for another column takes it from the first', () => {
  const start = ['name', null, 'quantity', null];
  const cases = [
    // [reason, column, field, expected]
    ['a free field on an ignored column', 1, 'sku', ['name', 'sku', 'quantity', null]],
    ['a field another column has moves to the new one', 3, 'quantity', ['name', null, null, 'quantity']],
    ['the name moves too: the old column is then not imported', 1, 'name', [null, 'name', 'quantity', null]],
    ['"Not imported" (the empty option) clears only its own column', 2, '', ['name', null, null, null]],
    ['null clears as well', 0, null, [null, null, 'quantity', null]],
    ['choosing the field a column already has changes nothing', 2, 'quantity', start],
  ];
  for (const [reason, column, field, expected] of cases) {
    const after = chooseField(start, column, field);
    assert.deepEqual(after, expected, reason);
    // No field is ever chosen twice.
    const chosen = after.filter((f) => f !== null);
    assert.equal(new Set(chosen).size, chosen.length, reason);
  }
  assert.deepEqual(start, ['name', null, 'quantity', null], 'the earlier choice is left as it was');
});

test("a column's note says how its numbers read and what else it could be", () => {
  const cases = [
    // [reason, column, field, note]
    ['decimal comma of a number field', { decimal: 'comma' }, 'unit_cost', 'decimal comma: 1.234,50'],
    ['decimal point of a number field', { decimal: 'point' }, 'quantity', 'decimal point: 1,234.50'],
    ['no decimal for a text field', { decimal: 'comma' }, 'name', ''],
    ['a second quantity column, not imported', { also: 'quantity' }, null, 'could also be Quantity'],
    ['both', { decimal: 'point', also: 'quantity' }, 'unit_price', 'decimal point: 1,234.50 · could also be Quantity'],
    ['no "also" once the column has that field', { decimal: 'point', also: 'quantity' }, 'quantity', 'decimal point: 1,234.50'],
    ['nothing to say', { decimal: undefined, also: null }, 'sku', ''],
    ['the only code, taken as the SKU, could be the barcode', { also: 'barcode' }, 'sku', 'could also be Barcode'],
    ['a second barcode column', { also: 'barcode' }, null, 'could also be Barcode'],
  ];
  for (const [reason, column, field, note] of cases) assert.equal(columnNote(column, field), note, reason);
});

test('where the fields came from is said, except when chosen here', () => {
  assert.match(columnsFromText('remembered'), /last time/);
  assert.match(columnsFromText('recognised'), /recognised/);
  assert.equal(columnsFromText('chosen'), '');
});

test("an updated row's changes read old → new and show even when no column holds the field", () => {
  assert.equal(changeText({ field: 'quantity', old: 10, new: 15 }), '10 → 15');
  assert.equal(changeText({ field: 'supplier', old: '', new: 'Acme' }), '(blank) → Acme');
  assert.equal(changeText({ field: 'unit_cost', old: 0.5, new: 0 }), '0.5 → 0');
  const columns = [{ field: 'sku' }, { field: null }, { field: 'quantity' }];
  const sample = [
    { action: 'update', changes: [{ field: 'quantity', old: 1, new: 2 }, { field: 'name', old: 'A', new: 'A – Red' }] },
    { action: 'create' },
  ];
  assert.deepEqual(sampleFields(columns, sample), ['sku', 'quantity', 'name']);
  assert.deepEqual(sampleFields(columns), ['sku', 'quantity']);
});

test('warnings left off are counted', () => {
  assert.equal(moreWarningsText({ more_warnings: 0 }), '');
  assert.equal(moreWarningsText({}), '');
  assert.equal(moreWarningsText({ more_warnings: 1 }), '… and 1 more warning');
  assert.equal(moreWarningsText({ more_warnings: 7 }), '… and 7 more warnings');
});

test('a very wide file draws the first columns and any further one that fills a field', () => {
  const choice = Array(1000).fill(null);
  choice[0] = 'name';
  choice[700] = 'quantity';
  const drawn = drawnColumns(choice, 3);
  assert.deepEqual(drawn, [0, 1, 2, 700]);
  assert.equal(hiddenColumnsText(choice.length, drawn.length), '… and 996 more columns, not imported');
  assert.equal(hiddenColumnsText(5, 4), '… and 1 more column, not imported');
  assert.deepEqual(drawnColumns(['name', null]), [0, 1]);
  assert.equal(hiddenColumnsText(2, 2), '');
});

test("every field's shown label is the English of the fields' table until a catalog says otherwise", async () => {
  const { ITEM_FIELDS } = await import('../../page/rules/item-fields.js');
  const { fieldLabel } = await import('../../page/rules/import-text.js');
  // The items' barcodes are a choice too, though no item field.
  assert.deepEqual(FIELD_CHOICES.map(fieldLabel), [...ITEM_FIELDS.map((f) => f.label), 'Barcode']);
});
