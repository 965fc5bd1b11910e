'use strict';
// Import from a CSV file through the real window: the GTK open dialog, the
// preview, the import and the list after it; a file with errors cannot be
// imported.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

const isOpen = (app, id) => app.script((i) => document.getElementById(i).classList.contains('open'), id);

// What the preview dialog shows: each column of the file with the field
// chosen for it and its note, the counts, the first rows, errors, warnings.
function previewShown() {
  const text = (id) => document.getElementById(id).textContent;
  const cells = (tr) => [...tr.children].map((td) => td.textContent);
  return {
    title: text('importTitle'),
    counts: text('importCounts'),
    encoding: text('importEncoding'),
    columns: [...document.querySelectorAll('#importColumns .import-column')].map((li) => {
      const select = li.querySelector('select');
      return [li.querySelector('label').textContent, select.options[select.selectedIndex].textContent];
    }),
    notes: [...document.querySelectorAll('#importColumns .import-column__note')].map((n) => n.textContent),
    errors: [...document.querySelectorAll('#importErrors li')].map((li) => li.textContent),
    warnings: [...document.querySelectorAll('#importWarnings li')].map((li) => li.textContent),
    head: [...document.querySelectorAll('#importDetails .import-sample thead th')].map((th) => th.textContent),
    rows: [...document.querySelectorAll('#importDetails .import-sample tbody tr')].map(cells),
    blocked: text('importBlocked'),
    importDisabled: document.getElementById('importConfirm').disabled,
  };
}

// Chooses file for Import and waits for its preview.
async function openPreview(app, page, file) {
  await page.chooseInOpenDialog('Import', null, file);
  await waitFor(() => isOpen(app, 'importModal'), { timeout: 20000, what: 'the preview' });
  return app.script(previewShown);
}

// Waits until the preview shows the counts given, after a change of field.
function countsShown(app, counts) {
  return waitFor(async () => (await app.script(previewShown)).counts === counts, {
    timeout: 20000,
    what: `the counts "${counts}"`,
  });
}

test('Import: a file with errors is shown and cannot be imported; a good one is previewed and imported', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [boltId] = await page.seed([
    { name: 'Bolt', sku: 'B-1', quantity: 10, unit_cost: 0.5, supplier: 'Acme' },
    { name: 'Nut', sku: 'N-1', quantity: 4 },
  ]);
  const work = fs.mkdtempSync(path.join(app.home.root, 'files-'));

  await t.test('a file with errors lists them by line and keeps Import disabled', async () => {
    const bad = path.join(work, 'bad.csv');
    fs.writeFileSync(bad, 'Name,SKU,Qty\r\nWasher,W-1,about 5\r\n,X-9,1\r\nBolt,B-1,3\r\nBolts,B-1,4\r\n');
    await page.chooseInOpenDialog('Import', null, bad);
    await waitFor(() => isOpen(app, 'importModal'), { timeout: 20000, what: 'the preview' });
    const shown = await app.script(previewShown);
    assert.deepEqual(shown.errors, [
      'line 2: Qty "about 5" is not a number',
      'line 3: a new item needs a name',
      'line 5: same SKU as line 4',
    ]);
    assert.equal(shown.counts, '0 new · 1 updated · 0 unchanged');
    assert.equal(shown.blocked, 'Nothing can be imported while 3 rows have errors.');
    assert.equal(shown.importDisabled, true);
    assert.deepEqual(shown.rows.map((r) => r.slice(0, 2)), [['2', 'Error'], ['3', 'Error'], ['4', 'Update'], ['5', 'Error']]);

    // At the smallest window the dialog's buttons stay inside it and the page does not scroll sideways.
    const win = app.webdriver.manage().window();
    const before = await win.getRect();
    await win.setRect({ width: 820, height: 520 });
    await waitFor(() => app.script(() => innerWidth === 820 && innerHeight === 520), { what: 'an 820 x 520 window' });
    const fit = await app.script(() => {
      const inside = (el) => {
        const r = el.getBoundingClientRect();
        return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
      };
      const root = document.scrollingElement;
      return {
        buttons: [...document.querySelectorAll('#importModal .modal-actions .btn')].map((b) => [b.textContent.split(' ')[0], inside(b)]),
        pageScrollsSideways: root.scrollWidth > root.clientWidth,
      };
    });
    assert.deepEqual(fit, { buttons: [['Cancel', true], ['Import', true]], pageScrollsSideways: false });
    await win.setRect({ width: before.width, height: before.height });
    await page.press('Cancel', 'importModal');
    assert.equal(await isOpen(app, 'importModal'), false);
    assert.deepEqual((await app.ok('list_items')).map((i) => [i.name, i.quantity]), [['Bolt', 10], ['Nut', 4]]);
  });

  await t.test('a Windows-1252 file is previewed, imported, and the list and open item show it', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    const good = path.join(work, 'Stock list.csv');
    // Semicolons and decimal commas, as a spreadsheet saves them as "ANSI".
    fs.writeFileSync(
      good,
      Buffer.concat([
        Buffer.from('Item code;Product;On hand;Cost price;Colour\r\nB-1;Bolt;15;0,50;grey\r\n'),
        Buffer.from('C-1;Caf'), Buffer.from([0xe9]), Buffer.from(' filter;7;2,25;white\r\nN-1;Nut;4;0;\r\n'),
      ]),
    );
    await page.chooseInOpenDialog('Import', null, good);
    await waitFor(() => isOpen(app, 'importModal'), { timeout: 20000, what: 'the preview' });
    const shown = await app.script(previewShown);
    assert.deepEqual(shown, {
      title: 'Import Stock list.csv',
      counts: '1 new · 1 updated · 1 unchanged',
      encoding: 'Read as Windows-1252',
      columns: [
        ['Item code', 'SKU'],
        ['Product', 'Name'],
        ['On hand', 'Quantity'],
        ['Cost price', 'Unit cost'],
        ['Colour', 'Not imported'],
      ],
      // A semicolon file's numbers read with decimal commas, and say so.
      notes: ['', '', 'decimal comma: 1.234,50', 'decimal comma: 1.234,50', ''],
      errors: [],
      warnings: [],
      head: ['Line', 'Action', 'SKU', 'Name', 'Quantity', 'Unit cost'],
      // The updated row shows its quantity's change, old → new.
      rows: [
        ['2', 'Update', 'B-1', 'Bolt', '10 → 15', '0,50'],
        ['3', 'New', 'C-1', 'Café filter', '7', '2,25'],
        ['4', 'Unchanged', 'N-1', 'Nut', '4', '0'],
      ],
      blocked: '',
      importDisabled: false,
    });
    assert.deepEqual(
      await app.script(() => [...document.querySelectorAll('#importDetails .import-change')].map((td) => [td.textContent, td.classList.contains('import-change--quantity')])),
      [['10 → 15', true]],
    );
    await page.press('Import 1 new, 1 updated', 'importModal');
    await page.toast('Imported: 1 new, 1 updated', 20000);
    assert.equal(await isOpen(app, 'importModal'), false);
    await waitFor(async () => (await page.sidebarNames()).join() === 'Bolt,Café filter,Nut', {
      what: 'the list with the new item',
    });
    await waitFor(async () => (await page.value('fQty')) === '15', { what: 'the open item redrawn' });
    const log = await app.ok('get_log', { id: boltId });
    assert.deepEqual(log.slice(0, 1).map((m) => [m.change, m.reason]), [[5, 'Import · Stock list.csv']]);
    const [backup] = await app.ok('list_backups');
    assert.equal(backup.kind, 'before import');
  });
});

test('Import: the user chooses what each column fills, the preview follows and the import takes that choice', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Bolt', sku: 'B-1', quantity: 10 },
    { name: 'Nut', sku: 'N-1', quantity: 4 },
  ]);
  const work = fs.mkdtempSync(path.join(app.home.root, 'files-'));
  const { Key } = require('selenium-webdriver');
  const focused = () => app.script(() => document.activeElement.id);

  await t.test('columns no name tells: chosen by keyboard, previewed again at once and imported from', async () => {
    // A count sheet from a spreadsheet: the names and the counted figures
    // sit in columns whose names say nothing the recognition knows.
    const file = path.join(work, 'shelf.csv');
    fs.writeFileSync(file, 'SKU,Label,Colour,Shelf count\r\nB-1,Bolt,grey,12\r\nW-1,Washer,,5\r\n6.93217E+12,Glue,,3\r\n');
    const shown = await openPreview(app, page, file);
    assert.deepEqual(shown.columns, [
      ['SKU', 'SKU'],
      ['Label', 'Not imported'],
      ['Colour', 'Not imported'],
      ['Shelf count', 'Not imported'],
    ]);
    assert.equal(shown.counts, 'Nothing to import');
    assert.equal(shown.blocked, 'The file has no Name column: choose Name for the column that names the items.');
    assert.equal(shown.importDisabled, true);
    assert.deepEqual(shown.rows, []);

    // The first choice has the focus; Tab to the second and type the field.
    assert.equal(await focused(), 'importField0');
    await app.webdriver.actions().sendKeys(Key.TAB, 'na').perform();
    await countsShown(app, '2 new · 0 updated · 1 unchanged');
    const named = await app.script(previewShown);
    assert.deepEqual(named.columns[1], ['Label', 'Name']);
    assert.deepEqual(named.rows, [
      ['2', 'Unchanged', 'B-1', 'Bolt'],
      ['3', 'New', 'W-1', 'Washer'],
      ['4', 'New', '6.93217E+12', 'Glue'],
    ]);
    // A warning is shown and does not stop the import.
    assert.deepEqual(named.warnings, ['line 4: SKU 6.93217E+12 looks rounded by a spreadsheet']);
    assert.equal(named.blocked, '');
    assert.equal(named.importDisabled, false);

    // Then the counted figures as the quantity.
    await app.webdriver.actions().sendKeys(Key.TAB, Key.TAB, 'q').perform();
    assert.equal(await focused(), 'importField3');
    await countsShown(app, '2 new · 1 updated · 0 unchanged');
    const after = await app.script(previewShown);
    assert.deepEqual(after.columns[3], ['Shelf count', 'Quantity']);
    assert.deepEqual(after.notes[3], 'decimal point: 1,234.50');
    assert.deepEqual(after.head, ['Line', 'Action', 'SKU', 'Name', 'Quantity']);
    assert.deepEqual(after.rows, [
      ['2', 'Update', 'B-1', 'Bolt', '10 → 12'],
      ['3', 'New', 'W-1', 'Washer', '5'],
      ['4', 'New', '6.93217E+12', 'Glue', '3'],
    ]);
    assert.equal(after.importDisabled, false);
    assert.equal(await focused(), 'importField3', 'the focus stays on the choice');

    // Enter on the choice imports nothing; the button says what it will import.
    await app.webdriver.actions().sendKeys(Key.ENTER).perform();
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await isOpen(app, 'importModal'), true, 'Enter on a list never imports');
    assert.deepEqual((await app.ok('list_items')).length, 2);
    await page.press('Import 2 new, 1 updated', 'importModal');
    await page.toast('Imported: 2 new, 1 updated', 20000);
    assert.equal(await isOpen(app, 'importModal'), false);
    assert.deepEqual(
      (await app.ok('list_items')).map((i) => [i.name, i.sku, i.quantity]),
      [['Bolt', 'B-1', 12], ['Glue', '6.93217E+12', 3], ['Nut', 'N-1', 4], ['Washer', 'W-1', 5]],
    );
  });

  await t.test('a field chosen for a second column leaves the first; the choice is offered again next time', async () => {
    // The book figure is what the recognition takes for the quantity; the
    // shop wants the counted one.
    const file = path.join(work, 'count.csv');
    fs.writeFileSync(file, 'SKU,Name,Stock,Counted\r\nB-1,Bolt,12,11\r\nN-1,Nut,4,6\r\n');
    const shown = await openPreview(app, page, file);
    assert.deepEqual(shown.columns, [['SKU', 'SKU'], ['Name', 'Name'], ['Stock', 'Quantity'], ['Counted', 'Not imported']]);
    assert.equal(shown.counts, '0 new · 0 updated · 2 unchanged');

    const select = await page.find('#importField3');
    await select.findElement({ css: 'option[value="quantity"]' }).click();
    await countsShown(app, '0 new · 2 updated · 0 unchanged');
    const after = await app.script(previewShown);
    assert.deepEqual(after.columns, [['SKU', 'SKU'], ['Name', 'Name'], ['Stock', 'Not imported'], ['Counted', 'Quantity']]);
    assert.ok(after.notes[2].startsWith('was Quantity'), `the column that lost Quantity says so: "${after.notes[2]}"`);
    assert.deepEqual(after.rows, [['2', 'Update', 'B-1', 'Bolt', '12 → 11'], ['3', 'Update', 'N-1', 'Nut', '4 → 6']]);

    // Name chosen for no column: nothing can be previewed or imported.
    await (await page.find('#importField1')).findElement({ css: 'option[value=""]' }).click();
    await countsShown(app, 'Nothing to import');
    const refused = await app.script(previewShown);
    assert.equal(refused.blocked, 'The file has no Name column: choose Name for the column that names the items.');
    assert.equal(refused.importDisabled, true);
    assert.deepEqual(refused.rows, []);
    await (await page.find('#importField1')).findElement({ css: 'option[value="name"]' }).click();
    await countsShown(app, '0 new · 2 updated · 0 unchanged');

    await page.press('Import 2 updated', 'importModal');
    await page.toast('Imported: 0 new, 2 updated', 20000);
    assert.deepEqual(
      (await app.ok('list_items')).map((i) => [i.name, i.quantity]),
      [['Bolt', 11], ['Glue', 3], ['Nut', 6], ['Washer', 5]],
    );

    // The same header row again: the choice made here is offered.
    fs.writeFileSync(file, 'SKU,Name,Stock,Counted\r\nB-1,Bolt,11,9\r\n');
    const again = await openPreview(app, page, file);
    assert.deepEqual(again.columns, [['SKU', 'SKU'], ['Name', 'Name'], ['Stock', 'Not imported'], ['Counted', 'Quantity']]);
    assert.equal(again.counts, '0 new · 1 updated · 0 unchanged');
    assert.match(await page.text('#importColumnsFrom'), /last time/);
    // Up on a choice takes the field before it: Counted as the category.
    assert.equal(await focused(), 'importField0');
    await app.webdriver.actions().sendKeys(Key.TAB, Key.TAB, Key.TAB, Key.ARROW_UP).perform();
    await waitFor(async () => (await app.script(previewShown)).rows.join() === '2,Update,B-1,Bolt,(blank) → 9', {
      what: 'the counted figure previewed as the category',
    });
    assert.deepEqual((await app.script(previewShown)).columns[3], ['Counted', 'Category']);
    await page.press('Cancel', 'importModal');
  });

  await t.test('at 820 × 520 the column list of a wide file scrolls inside the dialog and its buttons stay in view', async () => {
    const headers = Array.from({ length: 30 }, (_, i) => (i === 0 ? 'Name' : `Extra ${i}`));
    const file = path.join(work, 'wide.csv');
    fs.writeFileSync(file, `${headers.join(',')}\r\nBolt${',x'.repeat(29)}\r\n`);
    const win = app.webdriver.manage().window();
    const before = await win.getRect();
    await win.setRect({ width: 820, height: 520 });
    await waitFor(() => app.script(() => innerWidth === 820 && innerHeight === 520), { what: 'an 820 x 520 window' });
    try {
      await openPreview(app, page, file);
      const fit = await app.script(() => {
        const inside = (el) => {
          const r = el.getBoundingClientRect();
          return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
        };
        const list = document.getElementById('importColumns');
        const dialog = document.querySelector('#importModal .modal').getBoundingClientRect();
        const box = list.getBoundingClientRect();
        return {
          buttons: [...document.querySelectorAll('#importModal .modal-actions .btn')].map((b) => [b.textContent.split(' ')[0], inside(b)]),
          listScrolls: list.scrollHeight > list.clientHeight + 50,
          listInsideDialog: box.top >= dialog.top && box.bottom <= dialog.bottom,
          columns: list.children.length,
        };
      });
      assert.deepEqual(fit, {
        buttons: [['Cancel', true], ['Import', true]],
        listScrolls: true,
        listInsideDialog: true,
        columns: 30,
      });
      // Tab through the choices brings the last one into view.
      for (let i = 0; i < 29; i += 1) await app.webdriver.actions().sendKeys(Key.TAB).perform();
      assert.equal(await focused(), 'importField29');
      const lastShown = await app.script(() => {
        const list = document.getElementById('importColumns').getBoundingClientRect();
        const r = document.getElementById('importField29').getBoundingClientRect();
        return r.top >= list.top && r.bottom <= list.bottom;
      });
      assert.equal(lastShown, true);
      await page.press('Cancel', 'importModal');
    } finally {
      await win.setRect({ width: before.width, height: before.height });
    }
  });
});

test('Import: the offers over the preview leave older quantities and update the stored item of a name', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [seedId] = await page.seed([
    { name: 'Rasensamen', sku: 'R-1', quantity: 5 },
    { name: 'Hammer', quantity: 3 },
  ]);
  // Sold since: the file's 5 is older than the store's 4.
  await app.ok('adjust_stock', { id: seedId, change: -1, reason: 'Sold' });
  const work = fs.mkdtempSync(path.join(app.home.root, 'files-'));
  const file = path.join(work, 'webshop.csv');
  fs.writeFileSync(file, 'SKU,Name,Qty\r\nR-1,Rasensamen,5\r\nH-1,Hammer,4\r\nN-1,Nail,9\r\n');
  const offersShown = () =>
    app.script(() => {
      const offer = (id, box) => {
        const p = document.getElementById(id);
        return p.hidden ? null : [p.querySelector('span').textContent, document.getElementById(box).checked];
      };
      return { older: offer('importOlder', 'importNewOnly'), namesakes: offer('importNamesakes', 'importUpdateNamesakes') };
    });

  await t.test('the offers are said at the top and each choice previews again', async () => {
    const shown = await openPreview(app, page, file);
    assert.equal(shown.counts, '2 new · 1 updated · 0 unchanged');
    assert.deepEqual(await offersShown(), {
      older: ['1 item has sold or received stock since the last import: its quantity in the file is older.', false],
      namesakes: ['1 row has the name of an item in the store and would make a second one.', false],
    });
    await page.find('#importNewOnly').click();
    await countsShown(app, '2 new · 0 updated · 1 unchanged');
    await page.find('#importUpdateNamesakes').click();
    await countsShown(app, '1 new · 1 updated · 1 unchanged');
    assert.deepEqual((await offersShown()).older[1], true);
    assert.deepEqual((await offersShown()).namesakes[1], true);
    // The stored items keep their quantities, and say so.
    assert.deepEqual((await app.script(previewShown)).rows, [
      ['2', 'Unchanged', 'R-1', 'Rasensamen', 'keeps 4 (file: 5)'],
      ['3', 'Update', '(blank) → H-1', 'Hammer', 'keeps 3 (file: 4)'],
      ['4', 'New', 'N-1', 'Nail', '9'],
    ]);
    await page.press('Import 1 new, 1 updated', 'importModal');
    await page.toast('Imported: 1 new, 1 updated', 20000);
    const items = await app.ok('list_items');
    assert.deepEqual(
      items.map((i) => [i.name, i.sku, i.quantity]).sort(),
      [['Hammer', 'H-1', 3], ['Nail', 'N-1', 9], ['Rasensamen', 'R-1', 4]],
    );
  });

  await t.test('the choice of quantities is remembered for the file', async () => {
    const shown = await openPreview(app, page, file);
    assert.equal(shown.counts, '0 new · 0 updated · 3 unchanged');
    assert.deepEqual(shown.rows.map((r) => r[4]), ['keeps 4 (file: 5)', 'keeps 3 (file: 4)', '9']);
    assert.deepEqual(await offersShown(), {
      older: ['1 item has sold or received stock since the last import: its quantity in the file is older.', true],
      namesakes: null,
    });
    await page.press('Cancel', 'importModal');
  });
});

test("Import: a web shop's export with its barcode column adds each variant's code to its item", async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [hammerId] = await page.seed([{ name: 'Hammer', sku: 'H-1', quantity: 2 }]);
  await app.ok('save_item', {
    item: { id: hammerId, name: 'Hammer', sku: 'H-1', quantity: 2, barcodes: [{ code: '4006381333931', pack: 1 }] },
  });
  const work = fs.mkdtempSync(path.join(app.home.root, 'files-'));
  const file = path.join(work, 'products_export.csv');
  // The current Shopify product export's columns, cut to those that matter.
  fs.writeFileSync(
    file,
    'Title,URL handle,Vendor,SKU,Barcode,Option1 name,Option1 value,Price,Inventory quantity\r\n' +
      'Candle,candle,Acme,C-S,5012345678900,Size,Small,4.50,6\r\n' +
      ',candle,,C-L,96385074,Size,Large,7.00,3\r\n' +
      'Mallet,mallet,Acme,M-1,4006381333931,Title,Default Title,12.00,1\r\n' +
      'Glue,glue,Acme,G-1,4.00638E+12,Title,Default Title,2.00,9\r\n',
  );

  const shown = await openPreview(app, page, file);
  assert.deepEqual(shown.columns.find(([header]) => header === 'Barcode'), ['Barcode', 'Barcode']);
  assert.equal(shown.counts, '4 new · 0 updated · 0 unchanged · 2 barcodes to add');
  assert.deepEqual(shown.warnings, [
    'line 4: barcode 4006381333931 is already on Hammer, so it is not added to Mallet',
    'line 5: barcode 4.00638E+12 was rounded by a spreadsheet, its last digits lost, and is not imported',
  ]);
  assert.ok(shown.head.includes('Barcode'), `the sample shows the codes: ${shown.head}`);
  await page.press('Import 4 new', 'importModal');
  await page.toast('Imported: 4 new, 0 updated · 2 barcodes added', 20000);
  const found = await app.ok('find_code', { code: '96385074' });
  const large = (await app.ok('list_items')).find((i) => i.sku === 'C-L');
  assert.deepEqual(found, { id: large.id, pack: 1 });
  assert.equal(large.name, 'Candle – Large');
  assert.deepEqual((await app.ok('get_item', { id: hammerId })).barcodes, [{ code: '4006381333931', pack: 1 }]);
});
