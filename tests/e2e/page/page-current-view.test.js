'use strict';
// Whatever view is shown, a write draws what it changed: after a restore or
// an import the top bar's count mark comes from the store's draft in every
// view; a draft order received from its own view is drawn as the store has
// it; the movements view shows a movement booked from a dialog over it.
const test = require('node:test');
const assert = require('node:assert/strict');
const { until } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

const mark = (app) =>
  app.script(() => {
    const el = document.getElementById('countMark');
    return el.offsetParent === null ? null : el.textContent;
  });

async function markIs(app, text, what) {
  await waitFor(async () => (await mark(app)) === text, { what: `the count mark ${JSON.stringify(text)} ${what}` });
}

// Restores the backup name as the Backups dialog's Restore button does,
// answering its question.
async function restore(app, name) {
  await app.script((backup) => {
    window.__restored = false;
    import('corvantis://app/views/backups.js').then(async (m) => {
      await m.renderBackups();
      await m.restoreBackup(backup);
      window.__restored = true;
    });
  }, name);
  await (await app.webdriver.wait(until.alertIsPresent(), 10000)).accept();
  await waitFor(() => app.script(() => window.__restored), { what: 'the restore and its redraw' });
}

// An import of text, redrawn as the import dialog redraws after its write.
function importText(app, text) {
  return app.inPage(
    'views/refresh.js',
    async (m, csv) => {
      await DB.importCsv(csv, 'more.csv');
      await m.afterWrite({ reload: true });
    },
    text,
  );
}

test('every view is drawn again after a whole store change', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [apple, bolt, chisel] = await page.seed([
    { name: 'Apple', sku: 'AP-1', quantity: 4 },
    { name: 'Bolt', sku: 'BO-6', quantity: 20 },
    { name: 'Chisel', sku: 'CH-2', quantity: 3 },
  ]);
  await app.ok('set_count', { id: apple, counted: 4 });
  // The backup holds a count of one line.
  const backup = await app.ok('create_backup');

  const views = [
    ['the editor', () => page.redrawn(() => page.clickRow('Apple')), 'editor'],
    ['the report', () => page.press('Reports'), 'report'],
    ['the movements', () => page.press('Movements'), 'journal'],
    ['the orders', () => page.press('Orders'), 'orders'],
    ['the count', () => page.press('Count'), 'count'],
  ];
  let imported = 0;
  for (const [name, show, view] of views) {
    await t.test(`a restore and an import while ${name} is shown`, async () => {
      await app.ok('set_count', { id: bolt, counted: 20 });
      const lines = (await app.ok('get_count')).lines.length;
      assert.ok(lines >= 2);
      await page.reload();
      await markIs(app, `${lines} lines`, 'at the start');
      await show();
      await waitFor(async () => (await app.inPage('state.js', (m) => m.state.view)) === view, { what: name });

      await restore(app, backup.name);
      await markIs(app, '1 line', `after a restore from ${name}`);

      // A line counted where the page does not see it: the import reads
      // the whole store, and the draft with it.
      await app.ok('set_count', { id: chisel, counted: 3 });
      imported += 1;
      await importText(app, `Name,SKU,Quantity\nImported ${imported},IM-${imported},1\n`);
      await markIs(app, '2 lines', `after an import from ${name}`);
      assert.ok((await page.sidebarNames()).includes(`Imported ${imported}`));
      assert.equal(await app.inPage('state.js', (m) => m.state.view), view, 'the view stays');
    });
  }
});

test('a draft order received from its own view is drawn as the store has it', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [hinge] = await page.seed([{ name: 'Hinge', sku: 'H-1', quantity: 2, unit_cost: 3, supplier: 'Acme' }]);
  await app.ok('save_order', { order: { id: 0, supplier: 'Acme', note: '', lines: [{ id: hinge, quantity: 5, unit_cost: 3 }] } });
  const status = () => page.text('#mainArea .report-title .order-status');

  await page.press('Orders');
  await waitFor(() => page.exists('[data-action="openOrder"]'), { what: 'the list of orders' });
  await (await page.find('[data-action="openOrder"]')).click();
  await waitFor(async () => (await status()) === 'draft', { what: 'the draft' });
  await page.press('Receive…', 'mainArea');
  await waitFor(async () => (await page.text('#recvTitle')) === 'Receive PO-0001', { what: 'the receive dialog' });
  await page.press('Receive stock', 'receiveModal');
  await waitFor(async () => (await status()) === 'received', { what: 'the order drawn as received' });
  assert.equal(await page.exists('[data-action="saveOrder"]'), false, 'no Save draft');
  assert.equal(await page.exists('[data-action="markOrderSent"]'), false, 'no Mark sent');
  assert.equal((await app.ok('get_order', { id: 1 })).status, 'received');
});

test('the movements view shows a movement booked from a dialog over it', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([{ name: 'Hinge', sku: 'H-1', quantity: 2, unit_cost: 3 }]);
  await app.ok('adjust_stock', { id: 1, change: -1, reason: 'Sale' });
  await page.reload();
  const rows = () => app.script(() => [...document.querySelectorAll('#journalList .journal-row')].map((r) => r.textContent));

  await page.press('Movements');
  await waitFor(async () => (await rows()).length === 1, { what: 'the one movement' });
  await page.press('Receive');
  await waitFor(() => page.exists('#recvList input[data-field="qty"]'), { what: 'the receive dialog' });
  await (await page.find('input[aria-label="Quantity received of Hinge"]')).sendKeys('6');
  await page.press('Receive stock', 'receiveModal');
  await waitFor(async () => (await rows()).length === 2, { what: 'the received movement in the list' });
  assert.match((await rows())[0], /Hinge/);
  assert.match((await rows())[0], /\+6/);
});
