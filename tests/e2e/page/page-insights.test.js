'use strict';
// Money in the window: a quick stock-out whose reason is a sale offers
// "Sold at" filled with the sale price and keeps it with the movement; a
// loss keeps none. Insights, beside the report, shows the stock value at
// each month end and the sales and margin by month as charts, the four
// reports as tables, and saves them as CSV through the save dialog.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { Page, queryStore } = require('../lib/page');

const priceHidden = (app) => app.script(() => document.getElementById('adjPriceBox').hidden);

// A table's rows as shown, each cell's text.
const tableRows = (app, id) =>
  app.script(
    (tableId) =>
      [...document.querySelectorAll(`#${tableId} tbody tr`)].map((tr) =>
        [...tr.querySelectorAll('td')].map((td) => td.textContent),
      ),
    id,
  );

test('a quick sale keeps its price; Insights shows what the stock earned', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [bolt] = await page.seed([
    { name: 'Bolt', sku: 'B-1', category: 'Hardware', quantity: 10, unit_cost: 2, unit_price: 5 },
    { name: 'Nut', sku: 'N-1', category: 'Fixings', quantity: 4, unit_cost: 1, unit_price: 2 },
  ]);
  const money = () =>
    queryStore(
      app.home.dbPath,
      'SELECT s.change, s.reason, m.unit_cost, m.price FROM stock_log s ' +
        'JOIN movement_money m ON m.movement_id = s.id ORDER BY s.id',
    );

  await t.test('"Sold at" shows for a sale, filled with the sale price, and the sale keeps it', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    assert.equal(await priceHidden(app), true, 'no price before a reason says sale');
    await page.type('fAdjQty', '3');
    await page.type('fAdjReason', 'Sale');
    await waitFor(async () => !(await priceHidden(app)), { what: 'Sold at' });
    assert.equal(await page.value('fAdjPrice'), '5');
    await page.type('fAdjPrice', '4.5');
    await page.press('− Out');
    await page.toast('Stock updated');
    await waitFor(async () => (await page.value('fQty')) === '7', { what: 'the sale in the editor' });
    assert.deepEqual(await money(), [{ change: -3, reason: 'Sale', unit_cost: 2, price: 4.5 }]);
    assert.equal(await priceHidden(app), true, 'the booked adjustment is cleared');
  });

  await t.test('a loss keeps no price, and the reasons are offered to pick', async () => {
    assert.deepEqual(
      await app.script(() => [...document.querySelectorAll('#adjReasons option')].map((o) => o.value)),
      ['Sale', 'Damaged', 'Lost', 'Correction', 'Received shipment'],
    );
    await page.type('fAdjQty', '1');
    await page.type('fAdjReason', 'Damaged');
    assert.equal(await priceHidden(app), true);
    await page.press('− Out');
    await page.toast('Stock updated');
    await waitFor(async () => (await money()).length === 2, { what: 'the loss booked' });
    assert.deepEqual((await money())[1], { change: -1, reason: 'Damaged', unit_cost: 2, price: null });
  });

  await t.test('Insights: the charts, the reports and their totals', async () => {
    // A delivery and a sale forty days ago, so a past month has figures.
    await app.ok('receive_stock', { reference: '', lines: [{ id: bolt, qty: 4, cost: 3.5 }] });
    await app.ok('adjust_stock', { id: bolt, change: -2, reason: 'Sale', price: 6 });
    await queryStore(
      app.home.dbPath,
      "UPDATE stock_log SET created_at = datetime('now', '-40 days') WHERE id IN (3, 4)",
    );
    await page.press('Reports');
    await page.press('Insights');
    await waitFor(() => page.exists('#chartSales svg'), { what: 'the Insights view' });
    assert.equal(await app.script(() => document.querySelectorAll('#chartStockValue rect').length), 12);
    assert.equal(await app.script(() => document.querySelectorAll('#chartSales rect').length), 24);
    // This month's sales by category and by item: Bolt 3 at 4.50 (cost 2).
    assert.deepEqual(await tableRows(app, 'insSales'), [['Bolt', '3', '$13.50', '$6.00', '$7.50']]);
    assert.deepEqual(await tableRows(app, 'insSalesByCategory'), [
      ['Hardware', '3', '$13.50', '$6.00', '$7.50'],
      ['Total', '3', '$13.50', '$6.00', '$7.50'],
    ]);
    // Nut never sold: a slow mover.
    assert.deepEqual((await tableRows(app, 'insSlow')).map((r) => [r[0], r[3]]), [['Nut', 'Never']]);
    // The ageing adds up to today's stock value: Bolt 8 at 2.60, Nut 4 at 1.
    const ageing = await tableRows(app, 'insAgeing');
    assert.deepEqual(ageing[4], ['Total', '', '$24.80']);
    assert.equal(await page.text('.stat-row .stat:first-child .stat__n'), '$24.80');
  });

  await t.test('Export CSV… saves the reports through the save dialog', async () => {
    const target = path.join(fs.mkdtempSync(path.join(app.home.root, 'insights-')), 'insights');
    const before = await visibleWindows();
    await page.press('Export CSV…');
    await waitForNewWindow(before);
    await xdotool('key', 'ctrl+a');
    await xdotool('type', '--delay', '10', target);
    await xdotool('key', 'Return');
    await page.toast(`Saved: ${target}.csv`, 20000);
    const csv = fs.readFileSync(`${target}.csv`, 'utf8');
    assert.match(csv, /Bolt,B-1,Hardware,3,\$13\.50,\$6\.00,\$7\.50\r\n/);
    assert.match(csv, /Nut,N-1,4,\$4\.00,Never\r\n/);
  });

  await t.test('opened again, Insights reads the store again', async () => {
    await app.ok('adjust_stock', { id: bolt, change: -1, reason: 'Sale', price: 5 });
    await page.press('Reports');
    await page.press('Insights');
    await waitFor(async () => (await tableRows(app, 'insSales'))[0][1] === '4', { what: 'the new sale shown' });
  });
});
