'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { By, Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page, lockStore, queryStore } = require('../lib/page');

function reportTable(app) {
  return app.script(() =>
    [...document.querySelectorAll('#mainArea .cat-table tbody tr')].map((tr) =>
      [...tr.children].map((td) => td.textContent),
    ),
  );
}

function reorderRows(app) {
  return app.script(() =>
    [...document.querySelectorAll('#reorderList .log-row')].map((row) => [
      row.querySelector('.reorder-name').textContent,
      row.querySelector('.reorder-state').textContent,
      getComputedStyle(row.querySelector('.reorder-state')).color,
    ]),
  );
}

function cardHeadings(app) {
  return app.script(() =>
    [...document.querySelectorAll('#mainArea .form-card h2')].map((h) => h.textContent),
  );
}

// The quantity or cost field of the receive dialog's row for name.
function receiveField(page, name, placeholder) {
  return page.driver.findElement(
    By.xpath(
      `//div[@id="recvList"]//div[contains(@class,"recv-row")]` +
        `[.//div[@class="recv-row__name" and text()="${name}"]]//input[@placeholder="${placeholder}"]`,
    ),
  );
}

function receiveNames(app) {
  return app.script(() =>
    [...document.querySelectorAll('#recvList .recv-row__name')].map((n) => n.textContent),
  );
}

test('the report and deliveries received against several items', async (t) => {
  const app = await launch({ busyTimeoutMs: 3000 });
  t.after(() => app.quit());
  const page = new Page(app);

  await t.test('an empty store gives a report of zeros and nothing to reorder', async () => {
    await page.press('Reports');
    assert.deepEqual(await page.stats(0), [
      ['$0.00', 'Stock value (cost)', false],
      ['$0.00', 'Retail value', false],
      ['$0.00', 'Potential profit', false],
      ['0', 'Products', false],
    ]);
    assert.deepEqual(await page.stats(1), [
      ['0', 'Units on hand', false],
      ['0', 'Low stock', false],
      ['0', 'Out of stock', false],
    ]);
    assert.deepEqual(await cardHeadings(app), ['Value by category', 'Needs reordering (0)']);
    assert.equal(await page.text('#mainArea .report-empty'), 'No items yet.');
    assert.equal(await page.text('#mainArea .well-stocked'), '✓ Everything is well stocked.');
  });

  await t.test('receiving with no products says so and sends nothing', async () => {
    await page.press('Receive');
    assert.equal(
      await page.text('#recvList'),
      'No products yet — add one first, then receive stock.',
    );
    await page.press('Receive stock', 'receiveModal');
    await page.toast('Enter a quantity for at least one item');
    assert.equal(await app.script(() => document.getElementById('receiveModal').className), 'modal-bg open');
    await page.press('Cancel', 'receiveModal');
  });

  const ids = await page.seed([
    { name: 'Apple', category: 'Fruit', quantity: 2, low_stock: 5, unit_cost: 1, unit_price: 2, supplier: 'Orchard Co' },
    { name: 'Bolt', category: ' Tools', quantity: 10, unit_cost: 0.5, unit_price: 1 },
    { name: 'Chisel', category: 'Tools', quantity: 1, unit_cost: 5, unit_price: 9 },
    { name: 'Drum', category: '', quantity: 3, unit_cost: 2, unit_price: 1 },
    { name: 'Easel', category: '2024', quantity: 4, unit_cost: 1.5 },
    { name: 'Flute', category: '7', quantity: 2, unit_cost: 3 },
    { name: 'Gong', category: 'Paint', quantity: 6, unit_cost: 1 },
    { name: 'Yarn', category: 'Craft', quantity: -2, unit_cost: 1 },
    { name: 'Zinc', category: 'Metal', quantity: 0, unit_cost: 4 },
  ]);
  const id = Object.fromEntries(
    ['Apple', 'Bolt', 'Chisel', 'Drum', 'Easel', 'Flute', 'Gong', 'Yarn', 'Zinc'].map((n, i) => [n, ids[i]]),
  );

  await t.test('the report adds up every item whatever the sidebar shows', async () => {
    await page.type('searchInput', 'zinc');
    await page.tab('out');
    await page.redrawn(() => page.clickRow('Zinc'));
    await page.press('Reports');
    assert.equal(await page.exists('#itemList .item.active'), false, 'no row stays active');
    assert.deepEqual(await page.stats(0), [
      ['$34.00', 'Stock value (cost)', false],
      ['$26.00', 'Retail value', false],
      ['$-8.00', 'Potential profit', false],
      ['9', 'Products', false],
    ]);
    assert.deepEqual(await page.stats(1), [
      ['26', 'Units on hand', false],
      ['1', 'Low stock', false],
      ['2', 'Out of stock', true],
    ]);
    await page.type('searchInput', '');
    await page.tab('all');
  });

  await t.test('categories: trimmed keys, whole numbers first among equals, then first met', async () => {
    assert.deepEqual(await reportTable(app), [
      ['Tools', '2', '11', '$10.00', '$19.00'],
      ['7', '1', '2', '$6.00', '$0.00'],
      ['2024', '1', '4', '$6.00', '$0.00'],
      ['Uncategorized', '1', '3', '$6.00', '$3.00'],
      ['Paint', '1', '6', '$6.00', '$0.00'],
      ['Fruit', '1', '2', '$2.00', '$4.00'],
      ['Metal', '1', '0', '$0.00', '$0.00'],
      ['Craft', '1', '-2', '$-2.00', '$0.00'],
    ]);
  });

  await t.test('the reorder list puts out before low and opens an item on click', async () => {
    assert.deepEqual(await cardHeadings(app), ['Value by category', 'Needs reordering (3)']);
    assert.deepEqual(await reorderRows(app), [
      ['Yarn', 'Out · -2 on hand', 'rgb(220, 38, 38)'],
      ['Zinc', 'Out · 0 on hand', 'rgb(220, 38, 38)'],
      ['Apple · Orchard Co', 'Low · 2 on hand', 'rgb(146, 64, 14)'],
    ]);
    await page.screenshot('report');
    await page.redrawn(() => page.clickRow('Zinc', '#reorderList'));
    assert.equal(await page.value('fName'), 'Zinc');
    assert.equal((await page.sidebarRows()).find((r) => r.active).name, 'Zinc');
  });

  await t.test('a delivery for several items survives the filter and redraws the report', async () => {
    await page.press('Reports');
    await page.press('Receive stock', 'mainArea');
    assert.deepEqual(await receiveNames(app), Object.keys(id));
    await page.type('recvRef', 'PO-1042');
    const modalTop = () => app.script(() => document.querySelector('#receiveModal .modal').getBoundingClientRect().top);
    const top = await modalTop();
    // Typed in descending id order; the lines still go in ascending id order.
    await page.type('recvSearch', 'zi');
    assert.deepEqual(await receiveNames(app), ['Zinc']);
    assert.equal(await modalTop(), top, 'the dialog keeps its place as the filter narrows');
    await (await receiveField(page, 'Zinc', 'Qty')).sendKeys('3');
    await page.type('recvSearch', 'app');
    await (await receiveField(page, 'Apple', 'Qty')).sendKeys('5');
    await (await receiveField(page, 'Apple', 'Cost')).sendKeys('1.2');
    await page.type('recvSearch', '');
    // Ignored: a cost without a quantity, and a quantity of 0.
    await (await receiveField(page, 'Bolt', 'Cost')).sendKeys('9');
    await (await receiveField(page, 'Chisel', 'Qty')).sendKeys('0');
    assert.equal(await (await receiveField(page, 'Zinc', 'Qty')).getAttribute('value'), '3');
    assert.equal(await (await receiveField(page, 'Apple', 'Cost')).getAttribute('value'), '1.2');
    await page.screenshot('receive-dialog');
    // The delivery's lines and total at cost (Zinc at its own 4), to check
    // against the invoice; the cost field shows two decimals in full.
    assert.equal(await page.text('#recvTotal'), '2 lines · 8 units · $18.00 at cost');
    const cost = await receiveField(page, 'Apple', 'Cost');
    // By hand: keys as fast as WebDriver's are a scanner's, which the
    // dialog gives to its filter.
    await cost.sendKeys(Key.CONTROL, 'a', Key.NULL);
    await page.keysByHand('1234.56', cost);
    assert.equal(await app.script((el) => el.scrollWidth <= el.clientWidth, cost), true, '1234.56 in full');
    await cost.sendKeys(Key.CONTROL, 'a', Key.NULL, '1.2');

    // Ctrl+Enter receives.
    await page.watchToasts();
    await page.redrawn(() => app.webdriver.actions().keyDown(Key.CONTROL).sendKeys(Key.ENTER).keyUp(Key.CONTROL).perform());
    await page.toast('Received stock for 2 items');
    assert.equal(await app.script(() => document.getElementById('receiveModal').className), 'modal-bg');

    const log = await queryStore(app.home.dbPath, 'SELECT item_id, change, reason FROM stock_log ORDER BY id');
    assert.deepEqual(log.map((r) => [r.item_id, r.change]), [
      [id.Apple, 5],
      [id.Zinc, 3],
    ]);
    assert.ok(log.every((r) => r.reason.includes('PO-1042')), JSON.stringify(log));
    const zinc = await app.ok('get_item', { id: id.Zinc });
    assert.equal(zinc.unit_cost, 4, 'no cost given keeps the cost');
    const apple = await app.ok('get_item', { id: id.Apple });
    assert.notEqual(apple.unit_cost, 1, 'the given cost was sent');

    // The report was drawn again from the reloaded list.
    assert.deepEqual(await cardHeadings(app), ['Value by category', 'Needs reordering (1)']);
    assert.deepEqual((await reorderRows(app)).map((r) => r[0]), ['Yarn']);
    assert.deepEqual(await page.stats(1), [
      ['34', 'Units on hand', false],
      ['0', 'Low stock', false],
      ['1', 'Out of stock', true],
    ]);
  });

  await t.test('a delivery without a quantity keeps the dialog; reopening starts afresh', async () => {
    await page.press('Receive');
    await page.type('recvRef', 'nothing');
    await (await receiveField(page, 'Bolt', 'Cost')).sendKeys('2');
    await page.press('Receive stock', 'receiveModal');
    await page.toast('Enter a quantity for at least one item');
    assert.equal(await page.value('recvRef'), 'nothing');
    await page.press('Cancel', 'receiveModal');
    await page.press('Receive');
    assert.equal(await page.value('recvRef'), '');
    assert.equal(await (await receiveField(page, 'Bolt', 'Cost')).getAttribute('value'), '');
  });

  await t.test('a failed delivery keeps the draft and the reference', async () => {
    await page.type('recvRef', 'PO-7');
    await (await receiveField(page, 'Drum', 'Qty')).sendKeys('1');
    const lock = await lockStore(app.home.dbPath);
    try {
      await page.press('Receive stock', 'receiveModal');
      await page.toast('Receive failed', 40000);
    } finally {
      await lock.release();
    }
    assert.equal(await app.script(() => document.getElementById('receiveModal').className), 'modal-bg open');
    assert.equal(await page.value('recvRef'), 'PO-7');
    assert.equal(await (await receiveField(page, 'Drum', 'Qty')).getAttribute('value'), '1');
    await page.press('Cancel', 'receiveModal');
  });

  await t.test('a delivery while an item is open redraws that item', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    assert.equal((await page.stats())[0][0], '10');
    await page.press('Receive');
    await (await receiveField(page, 'Bolt', 'Qty')).sendKeys('1');
    await page.redrawn(() => page.press('Receive stock', 'receiveModal'));
    await page.toast('Received stock for 1 item');
    assert.equal((await page.stats())[0][0], '11');
    const [latest] = await page.movements();
    assert.equal(latest[1][0], '+1');
  });

  await t.test('a delivery while a new item is being entered leaves the editor alone', async () => {
    await page.press('+ New item');
    await page.type('fName', 'Half typed');
    await page.press('Receive');
    await (await receiveField(page, 'Gong', 'Qty')).sendKeys('2');
    await page.press('Receive stock', 'receiveModal');
    await page.toast('Received stock for 1 item');
    await waitFor(async () => (await page.sidebarRows()).find((r) => r.name === 'Gong').qty === '8', {
      what: 'the list reload',
    });
    assert.equal(await page.value('fName'), 'Half typed');
    assert.equal(await page.exists('#mainArea .stat-row'), false);
  });
});
