'use strict';
// The codes printed on the goods: kept with the item in the editor, refused
// with the store's own words, and found from the search field by scanning.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

// The rows of the editor's barcode list as [code, pack] texts.
const barcodeRows = (app) =>
  app.script(() =>
    [...document.querySelectorAll('#fBarcodes .barcode-row')].map((row) => [
      row.querySelector('.barcode-row__code').value,
      row.querySelector('.barcode-row__pack').value,
    ]),
  );

// Types into the last barcode row's code and pack fields, as keys.
async function typeLastRow(page, code, pack) {
  const rows = await page.driver.findElements({ css: '#fBarcodes .barcode-row' });
  const row = rows[rows.length - 1];
  await row.findElement({ css: '.barcode-row__code' }).sendKeys(code);
  if (pack !== undefined) {
    const packField = await row.findElement({ css: '.barcode-row__pack' });
    await packField.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    await packField.sendKeys(String(pack));
  }
}

test('barcodes on an item', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [bolts, nuts] = await page.seed([
    { name: 'Bolts M8', sku: 'B-M8', quantity: 48 },
    { name: 'Nuts M8', sku: 'N-M8', quantity: 10 },
  ]);

  await t.test('a piece code and a case code are saved with the item and drawn again', async () => {
    await page.redrawn(() => page.clickRow('Bolts M8'));
    await page.press('+ Add barcode');
    await typeLastRow(page, ' 4006381333931 ');
    await page.press('+ Add barcode');
    await typeLastRow(page, '14006381333938', 24);
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    assert.deepEqual((await app.ok('get_item', { id: bolts })).barcodes, [
      { code: '4006381333931', pack: 1 },
      { code: '14006381333938', pack: 24 },
    ]);
    assert.deepEqual(await barcodeRows(app), [['4006381333931', '1'], ['14006381333938', '24']]);
  });

  await t.test('a wrong check digit or a code on another item is refused in the store\u2019s words, typing kept', async () => {
    await page.redrawn(() => page.clickRow('Nuts M8'));
    await page.press('+ Add barcode');
    await typeLastRow(page, '5901234123458');
    await page.press('Save Item');
    await page.toast('The check digit of 5901234123458 is wrong: it should be 7');
    assert.deepEqual(await barcodeRows(app), [['5901234123458', '1']]);

    await page.type('fName', 'Nuts M8 zinc');
    await app.script(() => { document.querySelector('#fBarcodes .barcode-row__code').value = ''; });
    await typeLastRow(page, '4006381333931');
    await page.press('Save Item');
    await page.toast('Barcode 4006381333931 is already on Bolts M8');
    assert.equal((await app.ok('get_item', { id: nuts })).name, 'Nuts M8', 'nothing of the save was written');
    assert.equal(await page.value('fName'), 'Nuts M8 zinc');

    // Removing the row and saving keeps the rest of the save.
    await page.press('Remove', 'mainArea');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    assert.deepEqual((await app.ok('get_item', { id: nuts })).barcodes, []);
  });

  await t.test('leaving an item with a barcode typed but not saved asks first', async () => {
    await page.press('+ Add barcode');
    await typeLastRow(page, '96385074');
    await page.clickRow('Bolts M8');
    await page.dialog('Discard your unsaved changes to Nuts M8 zinc?', false);
    assert.equal(await page.value('fName'), 'Nuts M8 zinc');
    await page.press('Remove', 'mainArea');
  });

  await t.test('how the item is bought is saved with it and rounds what is suggested', async () => {
    await page.redrawn(() => page.clickRow('Bolts M8'));
    assert.equal(await page.value('fOrderPack'), '1');
    await page.type('fOrderPack', '24');
    await page.type('fMinOrder', '48');
    await page.type('fLow', '30');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    const stored = await app.ok('get_item', { id: bolts });
    assert.deepEqual([stored.order_pack, stored.min_order, stored.low_stock], [24, 48, 30]);
    assert.equal(await page.value('fOrderPack'), '24');
    // 48 on hand is above 30: nothing suggested; at 20, 2×30−20 = 40 rounds up to 48.
    await app.ok('adjust_stock', { id: bolts, change: -28, reason: 'Sold' });
    const line = (await app.ok('suggest_orders')).flatMap((g) => g.lines).find((l) => l.id === bolts);
    assert.deepEqual([line.suggested, line.order_pack], [48, 24]);
  });

  await t.test('an order shows a line bought by the case as cases, and marks a quantity that is not whole cases', async () => {
    await page.press('Orders');
    await waitFor(() => page.exists('#mainArea [data-action="newOrder"]'), { what: 'the orders list' });
    await page.press('New order', 'mainArea');
    await waitFor(() => page.exists('[data-action="startSuggestedOrder"]'), { what: 'the suggestions' });
    const suggested = await app.script(() =>
      [...document.querySelectorAll('#mainArea tbody tr')].map((tr) => [tr.cells[0].textContent, tr.cells[4].textContent]),
    );
    assert.deepEqual(suggested.find(([name]) => name === 'Bolts M8'), ['Bolts M8', '2 \u00D7 24 = 48']);

    await page.press('Start this order', 'mainArea');
    const quantity = 'input[aria-label="Quantity of Bolts M8"]';
    await waitFor(() => page.exists(quantity), { what: 'the draft editor' });
    const marked = () => app.script((css) => document.querySelector(css).classList.contains('order-input--off-pack'), quantity);
    assert.equal(await marked(), false);
    const field = await page.find(quantity);
    await field.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    await field.sendKeys('30');
    await waitFor(marked, { what: '30 marked as not whole cases' });
    await field.sendKeys(Key.BACK_SPACE, Key.BACK_SPACE, '72');
    await waitFor(async () => !(await marked()), { what: '72 as whole cases' });
    await page.press('Save draft', 'mainArea');
    await page.toast('Saved PO-0001');
    const order = await app.ok('get_order', { id: 1 });
    assert.deepEqual(order.lines.map((l) => [l.ordered, l.order_pack]), [[72, 24]]);
  });

  await t.test('a case code scanned into the search field opens its item', async () => {
    await page.redrawn(() => page.clickRow('Nuts M8 zinc'));
    assert.equal(await page.value('fName'), 'Nuts M8 zinc');
    const search = await page.find('#searchInput');
    await search.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    await search.sendKeys('14006381333938', Key.ENTER);
    await waitFor(async () => (await page.value('fName')) === 'Bolts M8', { what: 'Bolts M8 opened' });
  });
});
