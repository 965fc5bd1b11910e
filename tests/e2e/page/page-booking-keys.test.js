'use strict';
// Keys that must not book what the user did not mean, with real keys in the
// real window: a repeated Enter right after a sale, Ctrl+Z typed in a field,
// Ctrl+Z while another item is on screen; and where the focus lands when an
// item is opened by keyboard.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, sleep, waitFor } = require('../lib/app');
const { Page, queryStore } = require('../lib/page');

// Keys sent to whatever has the focus; Key.CONTROL and Key.SHIFT stay down
// until Key.NULL.
function keys(app, ...sequence) {
  let actions = app.webdriver.actions();
  const held = [];
  const release = () => {
    while (held.length) actions = actions.keyUp(held.pop());
  };
  for (const k of sequence) {
    if (k === Key.CONTROL || k === Key.SHIFT) {
      actions = actions.keyDown(k);
      held.push(k);
    } else if (k === Key.NULL) {
      release();
    } else {
      actions = actions.sendKeys(k);
    }
  }
  release();
  return actions.perform();
}

const focusedId = (app) => app.script(() => document.activeElement && document.activeElement.id);
const movements = (app) =>
  queryStore(app.home.dbPath, 'SELECT i.name, s.change, s.reason FROM stock_log s JOIN inventory i ON i.id = s.item_id ORDER BY s.id');
const offerShows = (app) => app.script(() => document.getElementById('undoToast').classList.contains('show'));

test('a booking by keyboard is booked once, and the focus is ready for the next', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Pens', sku: 'PN-1', quantity: 10 },
    { name: 'Rulers', sku: 'RU-1', quantity: 5, low_stock: 8 },
  ]);

  await t.test('Enter, Enter books a sale; Enter pressed again right after books nothing', async () => {
    await page.watchToasts();
    await keys(app, Key.CONTROL, 'f', Key.NULL, 'pens', Key.ENTER);
    await waitFor(async () => (await focusedId(app)) === 'fAdjQty', { what: 'the quantity focused' });
    await keys(app, '1', Key.TAB, 'sold 1', Key.ENTER, Key.ENTER);
    await page.toast('Stock updated');
    await waitFor(async () => (await focusedId(app)) === 'fAdjQty', { what: 'the quantity focused after the sale' });
    await keys(app, Key.ENTER, Key.ENTER, Key.ENTER);
    await page.toast('Booked already: type a quantity to book again');
    await sleep(300);
    assert.deepEqual(await movements(app), [{ name: 'Pens', change: -1, reason: 'sold 1' }]);
  });

  await t.test('typing a quantity after a booking books it at once: the quantity was selected', async () => {
    // The refused Enter left the focus on "− Out"; Tab reaches the quantity.
    await keys(app, Key.TAB);
    assert.equal(await focusedId(app), 'fAdjQty');
    await page.watchToasts();
    await keys(app, '2', Key.ENTER, Key.ENTER);
    await page.toast('Stock updated');
    await waitFor(async () => (await movements(app)).length === 2, { what: 'the second sale' });
    assert.deepEqual((await movements(app))[1], { name: 'Pens', change: -2, reason: 'Stock out' });
    assert.equal(await focusedId(app), 'fAdjQty');
    await keys(app, '3');
    assert.equal(await page.value('fAdjQty'), '3', 'the quantity was selected: 3 replaced 1');
  });

  await t.test('Enter on a row of the item list or the reorder list puts the focus in the quantity', async () => {
    await page.type('fAdjQty', '1');
    await (await page.find('#searchInput')).click();
    await page.type('searchInput', '');
    await keys(app, Key.DOWN);
    assert.equal(await focusedId(app), 'itemList');
    await page.redrawn(() => keys(app, Key.DOWN, Key.ENTER));
    assert.equal(await page.value('fName'), 'Rulers');
    await waitFor(async () => (await focusedId(app)) === 'fAdjQty', { what: 'the quantity focused' });

    await page.press('Reports');
    await app.script(() => document.getElementById('reorderList').focus());
    await page.redrawn(() => keys(app, Key.ENTER));
    assert.equal(await page.value('fName'), 'Rulers');
    await waitFor(async () => (await focusedId(app)) === 'fAdjQty', { what: 'the quantity focused' });
  });
});

test('Ctrl+Z undoes only what is on screen, and says what it undid', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Bolt', sku: 'B-1', quantity: 12 },
    { name: 'Nut', quantity: 1 },
    { name: 'Rasensamen', sku: 'R-1', quantity: 4 },
  ]);

  await t.test('Ctrl+Z in a field of another item undoes the typing, not the sale', async () => {
    await page.redrawn(() => page.clickRow('Rasensamen'));
    await page.type('fAdjReason', 'sale');
    await page.watchToasts();
    await keys(app, Key.ENTER, Key.ENTER);
    await page.toast('Stock updated');
    await waitFor(() => offerShows(app), { what: 'the Undo offer' });

    await page.redrawn(() => page.clickRow('Bolt'));
    await (await page.find('#fAdjReason')).click();
    await keys(app, 'typo');
    await keys(app, Key.CONTROL, 'z', Key.NULL);
    await sleep(500);
    assert.deepEqual(await movements(app), [{ name: 'Rasensamen', change: -1, reason: 'sale' }]);
    assert.equal(await focusedId(app), 'fAdjReason');
    await page.type('fAdjReason', '');
    // Outside a field too, Bolt on screen: the sale of Rasensamen stays.
    await app.script(() => document.activeElement.blur());
    await keys(app, Key.CONTROL, 'z', Key.NULL);
    await sleep(500);
    assert.deepEqual(await movements(app), [{ name: 'Rasensamen', change: -1, reason: 'sale' }]);
    assert.equal(await offerShows(app), true, 'the toast still offers its Undo');
  });

  await t.test('back on the item, Ctrl+Z undoes it and names it', async () => {
    await page.redrawn(() => page.clickRow('Rasensamen'));
    await app.script(() => document.activeElement.blur());
    await page.watchToasts();
    await keys(app, Key.CONTROL, 'z', Key.NULL);
    await page.toast('Undone: \u22121 Rasensamen, sale');
    assert.deepEqual(await movements(app), [
      { name: 'Rasensamen', change: -1, reason: 'sale' },
      { name: 'Rasensamen', change: 1, reason: 'Undo: sale' },
    ]);
  });

  await t.test("the toast's own button undoes a delivery of several items from anywhere", async () => {
    await page.press('Reports');
    await page.press('Receive');
    const ids = await app.script(() =>
      [...document.querySelectorAll('#recvList input[data-field="qty"]')].map((el) => el.dataset.id),
    );
    for (const id of ids.slice(0, 2)) await (await page.find(`#recvList input[data-id="${id}"][data-field="qty"]`)).sendKeys('2');
    await page.press('Receive stock', 'receiveModal');
    await waitFor(() => offerShows(app), { what: 'the Undo offer' });
    await page.watchToasts();
    await (await page.find('#undoToast button')).click();
    await page.toast('Undone: 2 movements (+2 Bolt, +2 Nut)');
  });
});
