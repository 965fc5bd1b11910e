// How an import preview and its result read.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  actionLabel,
  blockedText,
  countsLine,
  errorCount,
  fieldLabel,
  importButtonText,
  importedText,
  keptText,
  moreErrorsText,
  namesakesText,
  olderQuantitiesText,
  sampleFields,
} from '../../page/rules/import-text.js';

const preview = (over) => ({ create: 0, update: 0, unchanged: 0, errors: [], more_errors: 0, ...over });

test('the counts and the result read as the shop owner is told them', () => {
  assert.equal(countsLine(preview({ create: 12, update: 30, unchanged: 958 })), '12 new · 30 updated · 958 unchanged');
  // Rows with nothing to import are counted apart, and only when there are some.
  assert.equal(countsLine(preview({ create: 2, skipped: 0 })), '2 new · 0 updated · 0 unchanged');
  assert.equal(countsLine(preview({ create: 2, skipped: 3 })), '2 new · 0 updated · 0 unchanged · 3 skipped');
  assert.equal(importedText({ created: 12, updated: 30, unchanged: 958 }), 'Imported: 12 new, 30 updated');
  // Barcodes added to items are said when there are some.
  assert.equal(countsLine(preview({ create: 2, barcodes: 0 })), '2 new · 0 updated · 0 unchanged');
  assert.equal(countsLine(preview({ update: 1, skipped: 3, barcodes: 1 })), '0 new · 1 updated · 0 unchanged · 3 skipped · 1 barcode to add');
  assert.equal(countsLine(preview({ create: 4, barcodes: 5 })), '4 new · 0 updated · 0 unchanged · 5 barcodes to add');
  assert.equal(importedText({ created: 4, updated: 1, unchanged: 0, barcodes: 5 }), 'Imported: 4 new, 1 updated · 5 barcodes added');
  assert.equal(importedText({ created: 0, updated: 1, unchanged: 0, barcodes: 1 }), 'Imported: 0 new, 1 updated · 1 barcode added');
});

test('rows with errors count the listed ones and the ones left off, and block the import', () => {
  const cases = [
    { errors: [], more: 0, count: 0, blocked: '', more_text: '' },
    { errors: [{ line: 4, message: 'line 4: a new item needs a name' }], more: 0, count: 1, blocked: 'Nothing can be imported while 1 row has errors.', more_text: '' },
    { errors: new Array(100).fill({ line: 2, message: 'x' }), more: 1, count: 101, blocked: 'Nothing can be imported while 101 rows have errors.', more_text: '… and 1 more row with errors' },
    { errors: new Array(100).fill({ line: 2, message: 'x' }), more: 5, count: 105, blocked: 'Nothing can be imported while 105 rows have errors.', more_text: '… and 5 more rows with errors' },
  ];
  for (const c of cases) {
    const p = preview({ errors: c.errors, more_errors: c.more });
    assert.equal(errorCount(p), c.count);
    assert.equal(blockedText(p), c.blocked);
    assert.equal(moreErrorsText(p), c.more_text);
  }
});

test('columns show the field they fill or that they are ignored, and the sample shows each mapped field once', () => {
  const columns = [
    { header: 'Item code', field: 'sku' },
    { header: 'Colour', field: null },
    { header: 'Product', field: 'name' },
    { header: 'Reorder level', field: 'low_stock' },
  ];
  assert.deepEqual(columns.map((c) => fieldLabel(c.field)), ['SKU', null, 'Name', 'Low-stock alert at']);
  assert.deepEqual(sampleFields(columns), ['sku', 'name', 'low_stock']);
  assert.deepEqual(['create', 'update', 'unchanged', 'error'].map(actionLabel), ['New', 'Update', 'Unchanged', 'Error']);
});

test('a file no column of which gives the name imports nothing until one is chosen', () => {
  const refused = preview({ refused: 'The file has no Name column' });
  assert.equal(countsLine(refused), 'Nothing to import');
  assert.equal(blockedText(refused), 'The file has no Name column: choose Name for the column that names the items.');
});

test('the Import button says what it will import', () => {
  const cases = [
    [{ create: 12, update: 30, unchanged: 958 }, 'Import 12 new, 30 updated'],
    [{ create: 0, update: 2, unchanged: 1 }, 'Import 2 updated'],
    [{ create: 1, update: 0, unchanged: 0 }, 'Import 1 new'],
    [{ create: 0, update: 0, unchanged: 5 }, 'Import (nothing changes)'],
    [{ refused: 'The file has no Name column' }, 'Import'],
    [null, 'Import'],
  ];
  for (const [preview, text] of cases) assert.equal(importButtonText(preview), text, JSON.stringify(preview));
});

test('the offers over the preview say how many rows they are about, and nothing for none', () => {
  const cases = [
    [{}, '', ''],
    [{ older_quantities: 0, namesakes: 0 }, '', ''],
    [
      { older_quantities: 1, namesakes: 1 },
      '1 item has sold or received stock since the last import: its quantity in the file is older.',
      '1 row has the name of an item in the store and would make a second one.',
    ],
    [
      { older_quantities: 15, namesakes: 3 },
      '15 items have sold or received stock since the last import: their quantities in the file are older.',
      '3 rows have the names of items in the store and would make second ones.',
    ],
  ];
  for (const [over, older, namesakes] of cases) {
    assert.equal(olderQuantitiesText(preview(over)), older);
    assert.equal(namesakesText(preview(over)), namesakes);
  }
  assert.equal(keptText(3, '4'), 'keeps 3 (file: 4)');
});

test("in another language each count takes its own plural form, and the file's numbers their decimal mark", async () => {
  const { inLanguage } = await import('./po-texts.mjs');
  const cases = [
    // [language, preview, counts line, Import button]
    ['fr', { create: 1, update: 2, unchanged: 0 }, '1 nouveau · 2 mis à jour · 0 inchangé', 'Importer\u202f: 1 nouveau, 2 mis à jour'],
    ['fr', { create: 2, update: 0, unchanged: 5, skipped: 1 }, '2 nouveaux · 0 mis à jour · 5 inchangés · 1 ignoré', 'Importer\u202f: 2 nouveaux'],
    ['es', { create: 1, update: 1, unchanged: 1 }, '1 nuevo · 1 actualizado · 1 sin cambios', 'Importar: 1 nuevo, 1 actualizado'],
    ['pt-BR', { create: 0, update: 3, unchanged: 2 }, '0 novo · 3 atualizados · 2 sem alteração', 'Importar: 3 atualizados'],
    ['de', { create: 0, update: 0, unchanged: 4 }, '0 neu · 0 geändert · 4 unverändert', 'Importieren (nichts ändert sich)'],
  ];
  for (const [language, over, counts, button] of cases) {
    inLanguage(language, () => {
      assert.equal(countsLine(preview(over)), counts, `${language} ${JSON.stringify(over)}`);
      assert.equal(importButtonText(preview(over)), button, `${language} ${JSON.stringify(over)}`);
    });
  }
  inLanguage('de', () => {
    assert.equal(keptText(2.5, 3, 'de'), 'bleibt 2,5 (Datei: 3)');
    assert.equal(blockedText(preview({ errors: [{ line: 2, message: 'x' }] })), 'Solange 1 Zeile Fehler enthält, kann nichts importiert werden.');
  });
});
