'use strict';
// Purchase orders in the window, from what is low or out to a received
// order: the suggestions, a draft edited by keys and saved, its PDF through
// the real save dialog read back by pdftotext, marked sent, then received in
// two deliveries through the receive dialog.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Key } = require('selenium-webdriver');
const { launch, makeHome, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { Page, queryStore } = require('../lib/page');

test('an order from the reorder list to the shelf', async (t) => {
  const home = makeHome('page-orders');
  const app = await launch({ home });
  t.after(() => app.quit());
  const page = new Page(app);
  const [hinge, bolt, nut] = await page.seed([
    { name: 'Hinge', sku: 'H-1', quantity: 2, low_stock: 5, unit_cost: 3, supplier: 'Acme' },
    { name: 'Bolt', sku: 'B-1', quantity: 0, unit_cost: 1.5, supplier: 'Acme' },
    { name: 'Nut', sku: 'N-1', quantity: 12, low_stock: 5, unit_cost: 0.25, supplier: 'Acme' },
    { name: 'Tape', sku: 'T-1', quantity: 1, low_stock: 4, unit_cost: 4 },
  ]);
  const db = app.home.dbPath;
  const status = () => page.text('#mainArea .report-title .order-status');
  const typeInto = async (css, text) => {
    const field = await page.find(css);
    await field.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    await field.sendKeys(text);
  };

  await t.test('New order suggests one draft per supplier, with what to order', async () => {
    await page.press('Orders');
    await waitFor(async () => /No orders yet/.test((await page.text('#mainArea')) || ''), { what: 'the empty list' });
    await page.press('New order', 'mainArea');
    await waitFor(() => page.exists('[data-action="startSuggestedOrder"]'), { what: 'the suggestions' });
    const groups = await app.script(() =>
      [...document.querySelectorAll('#mainArea .form-card')].map((card) => ({
        supplier: card.querySelector('h2').textContent,
        rows: [...card.querySelectorAll('tbody tr')].map((tr) => [tr.cells[0].textContent, tr.cells[4].textContent]),
      })),
    );
    // Hinge: twice its level 5 less the 2 on hand; Bolt: out with no level, 1;
    // Nut is well stocked; Tape has no supplier: 2 × 4 − 1.
    assert.deepEqual(groups, [
      { supplier: 'Acme', rows: [['Bolt', '1'], ['Hinge', '8']] },
      { supplier: 'No supplier', rows: [['Tape', '7']] },
    ]);
  });

  await t.test('the draft is edited by keys, an item added, and saved', async () => {
    await page.press('Start this order', 'mainArea');
    await waitFor(async () => (await page.value('oSupplier')) === 'Acme', { what: 'the draft editor' });
    await typeInto('input[aria-label="Quantity of Hinge"]', '10');
    await typeInto('#oAdd', 'nut');
    await waitFor(() => page.exists('[data-action="addOrderItem"]'), { what: 'the matching items' });
    await page.press('Nut N-1', 'oAddMatches');
    // The added line takes the focus: its quantity is typed at once.
    await waitFor(() => app.script(() => document.activeElement.getAttribute('aria-label') === 'Quantity of Nut'), {
      what: 'the new line focused',
    });
    await typeInto('input[aria-label="Quantity of Nut"]', '20');
    assert.equal(await page.text('#orderTotal'), '$36.50');
    await page.press('Save draft', 'mainArea');
    await page.toast('Saved PO-0001');
    assert.deepEqual(
      await queryStore(db, 'SELECT item_id, quantity, unit_cost FROM purchase_order_line ORDER BY id'),
      [
        { item_id: bolt, quantity: 1, unit_cost: 1.5 },
        { item_id: hinge, quantity: 10, unit_cost: 3 },
        { item_id: nut, quantity: 20, unit_cost: 0.25 },
      ],
    );
    assert.equal(await status(), 'draft');

    // Typing not yet saved is not given up without asking.
    await typeInto('input[aria-label="Quantity of Hinge"]', '11');
    const clicking = (await page.button('Reports')).click();
    clicking.catch(() => {});
    await page.dialog('Discard your changes to PO-0001?', false);
    assert.equal(await status(), 'draft');
    assert.equal(await page.text('#orderTotal'), '$39.50');
    await typeInto('input[aria-label="Quantity of Hinge"]', '10');
  });

  await t.test('the PDF through the save dialog holds the order', async () => {
    const target = path.join(home.root, 'order.pdf');
    const before = await visibleWindows();
    await page.press('Save PDF…', 'mainArea');
    await waitForNewWindow(before);
    await xdotool('key', 'ctrl+a');
    await xdotool('type', '--delay', '10', target);
    await xdotool('key', 'Return');
    await page.toast(`Saved: ${target}`, 20000);
    const text = execFileSync('pdftotext', ['-layout', target, '-'], { encoding: 'utf8' });
    for (const expected of ['Purchase order PO-0001', 'To: Acme', 'H-1', 'B-1', 'N-1', '$30.00', '$36.50']) {
      assert.ok(text.includes(expected), `${expected} in the PDF:\n${text}`);
    }
  });

  await t.test('sent, then received in two deliveries through the receive dialog', async () => {
    await page.press('Mark sent', 'mainArea');
    await page.toast('PO-0001 marked sent');
    await waitFor(async () => (await status()) === 'sent', { what: 'the order sent' });

    await page.press('Receive…', 'mainArea');
    await waitFor(async () => (await page.text('#recvTitle')) === 'Receive PO-0001', { what: 'the receive dialog' });
    const filled = await app.script(() =>
      [...document.querySelectorAll('#recvList input[data-field="qty"]')].map((el) => [el.getAttribute('aria-label'), el.value]),
    );
    assert.deepEqual(filled, [
      ['Quantity received of Bolt', '1'],
      ['Quantity received of Hinge', '10'],
      ['Quantity received of Nut', '20'],
    ]);
    // Six hinges of ten came today.
    await typeInto('input[aria-label="Quantity received of Hinge"]', '6');
    await typeInto('#recvRef', 'INV-88');
    await page.watchToasts();
    await app.webdriver.actions().keyDown(Key.CONTROL).sendKeys(Key.ENTER).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await status()) === 'partly received', { what: 'the order partly received' });
    assert.deepEqual(
      await queryStore(db, `SELECT quantity, reason FROM inventory JOIN stock_log ON item_id = inventory.id WHERE inventory.id = ${hinge}`),
      [{ quantity: 8, reason: 'Received · PO-0001 · INV-88' }],
    );

    await page.press('Receive…', 'mainArea');
    await waitFor(async () => (await page.text('#recvTitle')) === 'Receive PO-0001', { what: 'the receive dialog again' });
    const rest = await app.script(() =>
      [...document.querySelectorAll('#recvList input[data-field="qty"]')].map((el) => el.value),
    );
    assert.deepEqual(rest, ['', '4', '']);
    await page.press('Receive stock', 'receiveModal');
    await waitFor(async () => (await status()) === 'received', { what: 'the order received' });
    assert.equal(await page.exists('[data-action="cancelOrder"]'), false);
    assert.deepEqual(await queryStore(db, `SELECT quantity FROM inventory WHERE id IN (${hinge}, ${bolt}, ${nut}) ORDER BY id`), [
      { quantity: 12 },
      { quantity: 1 },
      { quantity: 32 },
    ]);

    await page.press('Orders');
    await waitFor(async () => /PO-0001/.test((await page.text('#mainArea')) || ''), { what: 'the list of orders' });
    assert.equal(await page.text('#mainArea .orders-table .order-status'), 'received');
    assert.ok(fs.existsSync(db));
  });

  await t.test('a draft with a line whose item was deleted is sent without it when the user agrees', async () => {
    const tape = (await app.ok('list_items')).find((i) => i.name === 'Tape').id;
    const id = await app.ok('save_order', {
      order: { supplier: 'Acme', lines: [{ id: hinge, quantity: 3, unit_cost: 3 }, { id: tape, quantity: 2, unit_cost: 4 }] },
    });
    await app.ok('delete_item', { id: tape });
    await page.press('Orders');
    await waitFor(() => page.exists(`[data-action="openOrder"][data-id="${id}"]`), { what: 'the new draft in the list' });
    await page.press('PO-0002', 'mainArea');
    await waitFor(async () => (await status()) === 'draft', { what: 'the draft' });

    await page.press('Mark sent', 'mainArea');
    await page.dialog('Tape is no longer in the store. Drop its line and send the rest?', false);
    assert.equal(await status(), 'draft');
    await page.press('Mark sent', 'mainArea');
    await page.dialog('Tape is no longer in the store. Drop its line and send the rest?', true);
    await page.toast('PO-0002 marked sent');
    await waitFor(async () => (await status()) === 'sent', { what: 'the order sent' });
    assert.deepEqual(await queryStore(db, `SELECT item_id FROM purchase_order_line WHERE order_id = ${id}`), [{ item_id: hinge }]);
  });
});
