'use strict';
// The labels dialog, the order view and the import's preview are laid out
// by their own rules at the smallest window and at the size the program
// opens at: their buttons inside the window, a label's name apart from its
// SKU, the price check box beside its words, an order's note beside its
// supplier.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

// The visible buttons inside the element (the open dialog by default) that
// lie partly or wholly outside the window, with their rectangles.
function buttonsOutside(css) {
  const scope = document.querySelector(css || '.modal-bg.open .modal');
  const out = [];
  for (const b of scope.querySelectorAll('button')) {
    if (b.offsetParent === null || b.closest('details:not([open])')) continue;
    const r = b.getBoundingClientRect();
    if (r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth) {
      out.push(`${b.textContent} ${Math.round(r.left)},${Math.round(r.top)}-${Math.round(r.right)},${Math.round(r.bottom)}`);
    }
  }
  return out;
}

const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

test('the labels dialog, an order and the import preview at 820 x 520 and at 1200 x 800', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const items = [];
  for (let i = 1; i <= 12; i++) {
    items.push({ name: `Garden hose connector ${i}`, sku: `GH-${100 + i}`, quantity: i, unit_cost: 2, supplier: 'Acme' });
  }
  const ids = await page.seed(items);
  const rows = items.map((it, i) => `${it.name},${it.sku},${i + 20},Garden,3.25`);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'dialog-layout-')), 'garden.csv');
  fs.writeFileSync(file, ['Name,SKU,Quantity,Category,Cost', ...rows, 'Sprinkler head,SP-1,4,Garden,1.10'].join('\n'));
  t.after(() => fs.rmSync(path.dirname(file), { recursive: true, force: true }));
  await app.ok('save_order', {
    order: { id: 0, supplier: 'Acme Garden Supplies', note: 'Deliver to the back door', lines: [{ id: ids[0], quantity: 5, unit_cost: 2 }] },
  });

  for (const [width, height] of [[820, 520], [1200, 800]]) {
    await t.test(`${width} x ${height}`, async () => {
      await page.resize(width, height);

      await page.press('Labels for this list…');
      await waitFor(() => page.exists('#labelsList .labels-row'), { what: 'the labels dialog' });
      assert.deepEqual(await app.script(buttonsOutside), [], 'labels: buttons outside the window');
      const labels = await app.script(() => {
        const rows = [...document.querySelectorAll('#labelsList .labels-row')].filter((r) => r.offsetParent !== null);
        const apart = rows.every((r) => {
          const name = r.querySelector('.labels-row__name').getBoundingClientRect();
          const sku = r.querySelector('.labels-row__sku').getBoundingClientRect();
          return name.right <= sku.left;
        });
        const box = document.getElementById('labelsPrice').getBoundingClientRect();
        const row = document.getElementById('labelsPrice').closest('.check-row').getBoundingClientRect();
        return { rows: rows.length, apart, checkWidth: box.width, checkInRow: box.top >= row.top && box.bottom <= row.bottom };
      });
      assert.ok(labels.rows > 0);
      assert.equal(labels.apart, true, 'every name ends before its SKU');
      assert.ok(labels.checkWidth < 40, `the price check box is ${labels.checkWidth} px wide`);
      assert.equal(labels.checkInRow, true, 'the check box stands in its row');
      await page.press('Cancel', 'labelsModal');

      await page.press('Orders');
      await waitFor(() => page.exists('[data-action="openOrder"]'), { what: 'the list of orders' });
      await (await page.find('[data-action="openOrder"]')).click();
      await waitFor(() => page.exists('#oNote'), { what: 'the draft order' });
      const fields = await app.script(() => {
        const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return { supplier: rect('oSupplier'), note: rect('oNote') };
      });
      assert.equal(overlap(fields.supplier, fields.note), false, `the note overlaps the supplier: ${JSON.stringify(fields)}`);
      assert.deepEqual(await app.script(buttonsOutside, '#mainArea .report-head'), [], 'order: buttons outside the window');

      await page.chooseInOpenDialog('Import', null, file);
      await waitFor(() => page.exists('#importModal.open #importDetails table'), { timeout: 20000, what: 'the preview' });
      assert.deepEqual(await app.script(buttonsOutside), [], 'import: buttons outside the window');
      await page.press('Cancel', 'importModal');
    });
  }
});
