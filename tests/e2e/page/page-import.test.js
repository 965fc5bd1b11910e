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

// What the preview dialog shows.
function previewShown() {
  const text = (id) => document.getElementById(id).textContent;
  return {
    title: text('importTitle'),
    counts: text('importCounts'),
    encoding: text('importEncoding'),
    columns: [...document.querySelectorAll('#importBody .import-column')].map((c) => c.textContent),
    errors: [...document.querySelectorAll('#importErrors li')].map((li) => li.textContent),
    rows: [...document.querySelectorAll('#importBody .import-sample tbody tr')].map((tr) =>
      [...tr.children].map((td) => td.textContent),
    ),
    blocked: text('importBlocked'),
    importDisabled: document.getElementById('importConfirm').disabled,
  };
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
        buttons: [...document.querySelectorAll('#importModal .modal-actions .btn')].map((b) => [b.textContent, inside(b)]),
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
      columns: ['Item code → SKU', 'Product → Name', 'On hand → Quantity', 'Cost price → Unit cost', 'Colour → ignored'],
      errors: [],
      rows: [
        ['2', 'Update', 'B-1', 'Bolt', '15', '0,50'],
        ['3', 'New', 'C-1', 'Café filter', '7', '2,25'],
        ['4', 'Unchanged', 'N-1', 'Nut', '4', '0'],
      ],
      blocked: '',
      importDisabled: false,
    });
    await page.press('Import', 'importModal');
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
