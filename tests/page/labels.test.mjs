// Label rules: copies from quantities, the note for items without a SKU,
// and how many sheets a run takes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { setCatalog } from '../../page/rules/i18n.js';
import {
  copiesFor,
  labelCodes,
  labelEntries,
  labelRequestLines,
  noSkuNote,
  readCopies,
  sheetName,
  sheetSummary,
  sheetsNeeded,
} from '../../page/rules/labels.js';

test('copies follow the quantity, part units counting whole', () => {
  const cases = [
    [0, 0],
    [-3, 0],
    [1, 1],
    [12, 12],
    [2.5, 3],
    [0.2, 1],
    ['7', 7],
    [Number.NaN, 0],
    [1e9, 10000],
  ];
  for (const [quantity, copies] of cases) assert.equal(copiesFor(quantity), copies, String(quantity));
});

test('copies as typed are whole numbers up to the limit', () => {
  assert.equal(readCopies(' 4 '), 4);
  assert.equal(readCopies('0'), 0);
  assert.equal(readCopies('10000'), 10000);
  for (const bad of ['', '-1', '1.5', '1e3', 'x', '10001', '+3']) assert.equal(readCopies(bad), null, bad);
  // Grouped the region's way.
  assert.equal(readCopies('1,000'), 1000);
  assert.equal(readCopies('1.000', 'de'), 1000);
  assert.equal(readCopies('1,000', 'de'), 1);
  for (const bad of ['1,5', '1.5', '-0']) assert.equal(readCopies(bad, 'de'), null, bad);
});

test('items without a SKU get no line and are named', () => {
  const { lines, withoutSku } = labelRequestLines([
    { item: { id: 1, name: 'Oil', sku: '4006381333931' }, copies: 2 },
    { item: { id: 2, name: 'Loose nails', sku: '  ' }, copies: 5 },
    { item: { id: 3, name: 'Tape', sku: 'T-1' }, copies: 0 },
    { item: { id: 4, name: 'Glue' }, copies: 1 },
  ]);
  assert.deepEqual(lines, [{ id: 1, copies: 2 }]);
  assert.deepEqual(withoutSku, ['Loose nails', 'Glue']);
  assert.equal(noSkuNote(withoutSku), 'No label for Loose nails, Glue: they have no SKU.');
  assert.equal(noSkuNote(['Glue']), 'No label for Glue: it has no SKU.');
  assert.equal(noSkuNote([]), '');
  assert.equal(
    noSkuNote(['a', 'b', 'c', 'd', 'e', 'f', 'g']),
    'No label for a, b, c, d, e and 2 more: they have no SKU.',
  );
});

test('a label prints the first piece code on the goods unless another code is chosen', () => {
  const cases = [
    [{ sku: 'BO-24' }, ['BO-24'], 'BO-24'],
    [{ sku: ' ', barcodes: [] }, [], ''],
    [
      { sku: 'BO-24', barcodes: [{ code: '14006381333938', pack: 24 }, { code: '96385074', pack: 1 }] },
      ['14006381333938', '96385074', 'BO-24'],
      '96385074',
    ],
    [{ sku: 'BO-24', barcodes: [{ code: '14006381333938', pack: 24 }] }, ['14006381333938', 'BO-24'], 'BO-24'],
    [{ sku: '', barcodes: [{ code: '14006381333938', pack: 24 }] }, ['14006381333938'], '14006381333938'],
  ];
  for (const [item, codes, chosen] of cases) {
    assert.deepEqual(labelCodes(item), { codes, chosen }, JSON.stringify(item));
  }
  // A chosen code goes with the line, and makes an item without a SKU printable.
  const { lines, withoutSku } = labelRequestLines([
    { item: { id: 5, name: 'Nuts', sku: '' }, copies: 3, code: '96385074' },
    { item: { id: 6, name: 'Tape', sku: 'T-1' }, copies: 1 },
  ]);
  assert.deepEqual(lines, [
    { id: 5, copies: 3, code: '96385074' },
    { id: 6, copies: 1 },
  ]);
  assert.deepEqual(withoutSku, []);
});

test('the entries of a list offer each item with barcodes its codes', () => {
  const items = [
    { id: 1, name: 'Bolts', sku: 'BO-24', quantity: 2 },
    { id: 2, name: 'Cable', sku: 'C-1', quantity: 0 },
    { id: 3, name: 'Nuts', sku: '', quantity: 5 },
    { id: 4, name: 'Loose nails', sku: '', quantity: 1 },
  ];
  const barcodes = [
    { id: 3, barcodes: [{ code: '96385074', pack: 1 }] },
    { id: 1, barcodes: [{ code: '14006381333938', pack: 24 }, { code: '4006381333931', pack: 1 }] },
  ];
  const entries = labelEntries(items, barcodes, (it) => copiesFor(it.quantity));
  assert.deepEqual(
    entries.map(({ item, copies, codes, code }) => [item.name, copies, codes, code]),
    [
      ['Bolts', 2, ['14006381333938', '4006381333931', 'BO-24'], '4006381333931'],
      ['Cable', 0, undefined, undefined],
      ['Nuts', 5, ['96385074'], '96385074'],
      ['Loose nails', 1, undefined, undefined],
    ],
  );
  // Another code chosen for one row goes with its line; an item whose only
  // code is a barcode is printed, one with none is named.
  entries[0].code = '14006381333938';
  assert.deepEqual(labelRequestLines(entries), {
    lines: [
      { id: 1, copies: 2, code: '14006381333938' },
      { id: 3, copies: 5, code: '96385074' },
    ],
    withoutSku: ['Loose nails'],
  });
});

test('sheets needed count the skipped cells', () => {
  const sheet = { columns: 3, rows: 7, label_width: 63.5, label_height: 38.1 };
  assert.equal(sheetSummary(sheet), '21 labels of 63.5 × 38.1 mm');
  assert.equal(sheetsNeeded(sheet, 0, 21), 1);
  assert.equal(sheetsNeeded(sheet, 1, 21), 2);
  assert.equal(sheetsNeeded(sheet, 20, 1), 1);
  assert.equal(sheetsNeeded(sheet, 0, 0), 0);
});

test("a sheet's size is written the region's way and its labels counted in the language's plural", () => {
  // [columns, rows, width, height, language, words]
  for (const [columns, rows, width, height, language, words] of [
    [1, 1, 62, 29, 'en', '1 label of 62 × 29 mm'],
    [2, 7, 99.1, 38.1, 'de', '14 labels of 99,1 × 38,1 mm'],
    [5, 13, 38.1, 21.2, 'fr', '65 labels of 38,1 × 21,2 mm'],
    [3, 10, 66.675, 25.4, 'en', '30 labels of 66.68 × 25.4 mm'],
  ]) {
    assert.equal(sheetSummary({ columns, rows, label_width: width, label_height: height }, language), words);
  }
  setCatalog('fr', { '{n} label of {width} × {height} mm': ['{n} étiquette de {width} × {height} mm', '{n} étiquettes de {width} × {height} mm'] });
  try {
    assert.equal(sheetSummary({ columns: 1, rows: 1, label_width: 62, label_height: 29 }, 'fr'), '1 étiquette de 62 × 29 mm');
    assert.equal(sheetSummary({ columns: 3, rows: 7, label_width: 63.5, label_height: 38.1 }, 'fr'), '21 étiquettes de 63,5 × 38,1 mm');
  } finally {
    setCatalog('en', {});
  }
});

test("the program's own sheets are named in the interface's language, a user's sheet as it was named", () => {
  // The core's list of the sheets it comes with: each one's id and English name.
  const core = readFileSync(new URL('../../native/labels/sheets.cpp', import.meta.url), 'utf8');
  const builtIn = [...core.matchAll(/(?:a4|letter|sheet_of)\("([^"]+)", "([^"]+)"/gu)].map((m) => [m[1], m[2]]);
  assert.ok(builtIn.length >= 6, 'the built-in sheets are found in the core');
  for (const [id, name] of builtIn) {
    assert.equal(sheetName({ id, name: 'as the core named it', custom: false }), name, `${id} has the core's English name`);
  }
  setCatalog('de', { 'A4, 63.5 × 38.1 mm, 21 labels': 'A4, 63,5 × 38,1 mm, 21 Etiketten' });
  try {
    assert.equal(sheetName({ id: 'a4-63.5x38.1', name: 'A4, 63.5 × 38.1 mm, 21 labels', custom: false }), 'A4, 63,5 × 38,1 mm, 21 Etiketten');
    assert.equal(sheetName({ id: 'custom-1', name: 'A4, 63.5 × 38.1 mm, 21 labels', custom: true }), 'A4, 63.5 × 38.1 mm, 21 labels');
    assert.equal(sheetName({ id: 'a5-unknown', name: 'Shelf strips', custom: false }), 'Shelf strips');
  } finally {
    setCatalog('en', {});
  }
});

test('the note on items without a SKU counts the named ones, or the ones past the first five, in the plural of the language', () => {
  setCatalog('fr', {
    'No label for {names}: it has no SKU.': ['one or none: {names}', 'several: {names}'],
    'No label for {names} and {n} more: they have no SKU.': ['{names} + one more', '{names} + {n} more'],
  });
  try {
    // [names, note]
    for (const [names, note] of [
      [['a'], 'one or none: a'],
      [['a', 'b'], 'several: a, b'],
      [['a', 'b', 'c', 'd', 'e'], 'several: a, b, c, d, e'],
      [['a', 'b', 'c', 'd', 'e', 'f'], 'a, b, c, d, e + one more'],
      [['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'], 'a, b, c, d, e + 3 more'],
    ]) {
      assert.equal(noSkuNote(names), note, names.join(''));
    }
  } finally {
    setCatalog('en', {});
  }
});
