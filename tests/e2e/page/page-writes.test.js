'use strict';
// After every write the page shows what the store holds: a mixed run of
// writes (a sale, a save, a new item, a delete, a delivery, a count applied,
// and a write by another process on the same data folder), each compared
// with a fresh list_items; and an import or a restore made while the count
// view is open draws the count from the store's draft and stock.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Key, until } = require('selenium-webdriver');
const { waitFor, launch } = require('../lib/app');
const { Page } = require('../lib/page');

// Runs commands through corvantis-invoke on the program's own data folder,
// a second process beside the running window.
function invokeElsewhere(app, calls) {
  const tool = path.join(path.resolve(process.env.CORVANTIS_BUILD_DIR), 'tools', 'corvantis-invoke');
  const input = calls.map(([command, args]) => JSON.stringify({ command, args })).join('\n') + '\n';
  const out = execFileSync(tool, [app.home.dataDir], { input, encoding: 'utf8' });
  return out.trim().split('\n').map((line) => JSON.parse(line));
}

const status = (it) => (it.quantity <= 0 ? 'out' : it.low_stock > 0 && it.quantity <= it.low_stock ? 'low' : 'ok');

// The page's copy of the list, its counts and its drawn rows against what a
// fresh list_items answers.
async function sameAsStore(app, page, after) {
  const fresh = await app.ok('list_items');
  const held = await app.inPage('state.js', (m) => m.state.items);
  assert.deepEqual(held, fresh, `the page's list after ${after}`);
  const counts = [fresh.length, fresh.filter((it) => status(it) === 'low').length, fresh.filter((it) => status(it) === 'out').length];
  assert.deepEqual(await page.counts(), counts.map(String), `the counts after ${after}`);
  const rows = await page.sidebarRows();
  assert.deepEqual(rows.map((r) => [r.name, r.qty]), fresh.map((it) => [it.name, String(it.quantity)]), `the drawn rows after ${after}`);
  return fresh;
}

async function sell(page, qty) {
  await page.type('fAdjQty', String(qty));
  await page.press('− Out');
  await page.toast('Stock updated');
}

const countLines = (app) =>
  app.script(() =>
    [...document.querySelectorAll('#countLines .count-row')].map((row) => [
      row.querySelector('.count-row__name').textContent,
      row.querySelector('.count-row__num').textContent,
    ]),
  );

async function scan(app, code) {
  await app.webdriver.actions().sendKeys(code, Key.ENTER).perform();
}

test('every write leaves the page showing the store', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const names = ['Anchor', 'Bolt', 'Nut', 'Washer'];
  const ids = await page.seed([
    { name: 'Anchor', sku: 'AN-1', quantity: 20, low_stock: 2, unit_cost: 1 },
    { name: 'Bolt', sku: 'BO-1', quantity: 10, low_stock: 5, unit_cost: 0.5 },
    { name: 'Nut', sku: 'NU-1', quantity: 4, low_stock: 5 },
    { name: 'Washer', sku: 'WA-1', quantity: 0 },
  ]);
  const id = Object.fromEntries(names.map((n, i) => [n, ids[i]]));

  await t.test('a mixed run of writes, each followed by the list read afresh', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    await sell(page, 6);
    await sameAsStore(app, page, 'a sale');
    assert.equal((await page.stats())[0][0], '4', 'the editor shows the new quantity');

    await page.type('fName', 'Zinc bolt');
    await page.type('fCost', '0.75');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    await sameAsStore(app, page, 'a rename that moves the row');
    assert.equal(await page.value('fName'), 'Zinc bolt');

    await page.press('+ New item');
    await page.type('fName', 'Clamp');
    await page.type('fQty', '2');
    await page.redrawn(() => page.press('Save Item'));
    await page.toast('Item saved');
    const withClamp = await sameAsStore(app, page, 'a new item');
    id.Clamp = withClamp.find((it) => it.name === 'Clamp').id;
    assert.ok((await page.sidebarRows()).find((r) => r.name === 'Clamp').active, 'the new item is the open one');

    await page.redrawn(() => page.clickRow('Nut'));
    const deleting = page.press('Delete');
    deleting.catch(() => {});
    await page.dialog('Delete this item?', true);
    await deleting;
    await page.toast('Deleted');
    await sameAsStore(app, page, 'a delete');

    await page.redrawn(() => page.clickRow('Washer'));
    await page.press('Receive');
    await (await page.find(`#recvList input[data-id="${id.Washer}"][data-field="qty"]`)).sendKeys('5');
    await (await page.find(`#recvList input[data-id="${id.Clamp}"][data-field="qty"]`)).sendKeys('3');
    await page.press('Receive stock', 'receiveModal');
    await page.toast('Received stock for 2 items');
    await sameAsStore(app, page, 'a delivery');
    await waitFor(async () => (await page.stats())[0][0] === '5', { what: 'the open editor to show the delivery' });

    await page.press('Count');
    await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
    await scan(app, 'AN-1');
    await scan(app, 'AN-1');
    await waitFor(async () => String(await countLines(app)) === String([['Anchor', '20']]), { what: 'the counted line' });
    const applying = page.press('Apply count');
    applying.catch(() => {});
    await page.dialog('Book 1 difference as a stock movement?', true);
    await applying;
    await page.toast('Count applied: 1 item changed');
    await sameAsStore(app, page, 'a count applied');
    assert.equal(await page.text('#countLines'), 'Nothing counted yet. Scan an item to count it.');

    // Another process writes; the page's next write of its own finds the
    // store's version moved and reads the list whole.
    const answers = invokeElsewhere(app, [
      ['adjust_stock', { id: id.Anchor, change: 40, reason: 'elsewhere' }],
      ['save_item', { item: { name: 'Foreign', quantity: 1 } }],
    ]);
    assert.ok(answers.every((a) => 'ok' in a), JSON.stringify(answers));
    await page.redrawn(() => page.clickRow('Clamp'));
    await sell(page, 1);
    const last = await sameAsStore(app, page, "another process's writes and a sale");
    assert.deepEqual(
      last.map((it) => [it.name, it.quantity]),
      [['Anchor', 42], ['Clamp', 4], ['Foreign', 1], ['Washer', 5], ['Zinc bolt', 4]],
    );
  });

  await t.test('an import or a restore made while the count view is open shows in the count', async () => {
    const backup = await app.ok('create_backup');
    await page.press('Count');
    await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
    await scan(app, 'WA-1');
    await waitFor(async () => String(await countLines(app)) === String([['Washer', '5']]), { what: 'the counted line' });

    // The import changes the counted item's stock: its line shows it.
    await app.inPage('views/count/count-session.js', (m) => m.count.writesDone());
    await app.inPage('views/backups.js', async (m) => {
      await DB.importCsv('Name,SKU,Quantity\nWasher,WA-1,50\n', 'washers.csv');
      await m.showRestoredData();
    });
    assert.deepEqual(await countLines(app), [['Washer', '50']]);
    assert.equal(await page.text('#countRestTitle'), 'Not counted yet (4)');
    await sameAsStore(app, page, 'an import');

    // The restored store has no count open: the view shows none.
    // Started without waiting: its question blocks the page until answered.
    await app.script((name) => {
      window.__restored = false;
      import('corvantis://app/views/backups.js').then(async (m) => {
        await m.renderBackups();
        await m.restoreBackup(name);
        window.__restored = true;
      });
    }, backup.name);
    await (await app.webdriver.wait(until.alertIsPresent(), 10000)).accept();
    await waitFor(() => app.script(() => window.__restored), { what: 'the restore and its redraw' });
    assert.equal(await page.text('#countLines'), 'Nothing counted yet. Scan an item to count it.');
    assert.deepEqual((await app.ok('get_count')).lines, []);
    const restored = await sameAsStore(app, page, 'a restore');
    assert.equal(restored.find((it) => it.name === 'Washer').quantity, 5);
  });
});
