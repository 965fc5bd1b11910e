'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { By } = require('selenium-webdriver');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page, queryStore } = require('../lib/page');

const COUNT = 3000;

// Long lists keep only the rows near the view in the document; a person must
// still be able to reach, see and use every row.
test('long lists: every row can be reached, seen and used', async (t) => {
  const home = makeHome('long-lists');
  await (await launch({ home })).quit();
  // Every third item is out of stock, so the reorder list is long too.
  execFileSync('sqlite3', [
    home.dbPath,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${COUNT})
     INSERT INTO inventory (name, sku, category, quantity, unit_cost, low_stock, supplier)
     SELECT printf('Item %05d', i), printf('SKU-%05d', i), 'Bulk', (i % 3) * 4, 1, 0, 'Depot' FROM n;`,
  ]);
  const app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  const page = new Page(app);
  await waitFor(() => page.exists('#itemList .item'), { what: 'the list' });

  const scrollTo = (id, fraction) =>
    app.script(
      (elId, f) => {
        const el = document.getElementById(elId);
        el.scrollTop = (el.scrollHeight - el.clientHeight) * f;
      },
      id,
      fraction,
    );
  // Scrolls until the row is in view, as a person would keep scrolling.
  const scrollUntil = (id, fraction, rowCss, nameCss, name) =>
    waitFor(
      async () => {
        await scrollTo(id, fraction);
        return (await namesInView(id, rowCss, nameCss)).includes(name);
      },
      { what: `${name} in view` },
    );
  // Rows are drawn after the scroll event; the names of the rows in view.
  const namesInView = (id, rowCss, nameCss) =>
    app.script(
      (elId, rCss, nCss) => {
        const box = document.getElementById(elId).getBoundingClientRect();
        return [...document.querySelectorAll(`#${elId} ${rCss}`)]
          .filter((row) => {
            const r = row.getBoundingClientRect();
            return r.bottom > box.top && r.top < box.bottom;
          })
          .map((row) => row.querySelector(nCss).textContent);
      },
      id,
      rowCss,
      nameCss,
    );

  await t.test('the sidebar scrolls from the first item to the last', async () => {
    assert.deepEqual(await page.counts(), [String(COUNT), '0', String(COUNT / 3)]);
    const drawn = await app.script(() => document.querySelectorAll('#itemList .item').length);
    assert.ok(drawn < 100, `${drawn} rows in the document`);
    assert.equal((await namesInView('itemList', '.item', '.item-name span'))[0], 'Item 00001');
    await scrollUntil('itemList', 1, '.item', '.item-name span', 'Item 03000');
    await scrollUntil('itemList', 0.5, '.item', '.item-name span', 'Item 01500');
  });

  await t.test('a row far down opens its item, stays active and keeps its place', async () => {
    const before = await app.script(() => document.getElementById('itemList').scrollTop);
    await page.redrawn(() => page.clickRow('Item 01500'));
    assert.equal(await page.value('fName'), 'Item 01500');
    assert.equal(await app.script(() => document.getElementById('itemList').scrollTop), before);
    const active = await app.script(() =>
      [...document.querySelectorAll('#itemList .item.active')].map((r) => r.querySelector('span').textContent),
    );
    assert.deepEqual(active, ['Item 01500']);
  });

  await t.test('search and tabs count every item and list the matches in order', async () => {
    await page.type('searchInput', 'item 029');
    await scrollTo('itemList', 0);
    const expected = Array.from({ length: 100 }, (_, i) => `Item 029${String(i).padStart(2, '0')}`);
    const top = await waitFor(
      async () => {
        const names = await namesInView('itemList', '.item', '.item-name span');
        return names[0] === 'Item 02900' && names;
      },
      { what: 'the first match at the top' },
    );
    assert.ok(top.length > 3);
    assert.deepEqual(top, expected.slice(0, top.length));
    await scrollTo('itemList', 1);
    await waitFor(
      async () => (await namesInView('itemList', '.item', '.item-name span')).at(-1) === 'Item 02999',
      { what: 'the last match at the bottom' },
    );
    assert.deepEqual(await page.counts(), [String(COUNT), '0', String(COUNT / 3)]);
    // The list keeps its scroll place across a re-render, as a whole redraw would.
    await page.tab('out');
    await scrollTo('itemList', 0);
    const outs = await waitFor(
      async () => {
        const names = await namesInView('itemList', '.item', '.item-name span');
        return names[0] === 'Item 02901' && names;
      },
      { what: 'the first out-of-stock match at the top' },
    );
    assert.deepEqual(outs.slice(0, 3), ['Item 02901', 'Item 02904', 'Item 02907']);
    await page.type('searchInput', '');
    await page.tab('all');
  });

  await t.test('the reorder list reaches its last entry, which opens its item', async () => {
    await page.press('Reports');
    assert.equal(
      await app.script(() => document.querySelectorAll('#mainArea .form-card h2')[1].textContent),
      // The count grouped as the region writes it, as the report's other figures.
      'Needs reordering (1,000)',
    );
    await scrollUntil('mainArea', 1, '#reorderList .log-row', '.reorder-name', 'Item 03000 · Depot');
    await page.redrawn(() => page.clickRow('Item 03000', '#reorderList'));
    assert.equal(await page.value('fName'), 'Item 03000');
  });

  await t.test('the receive dialog keeps what was typed in rows scrolled out of view', async () => {
    await page.press('Receive');
    const qty = (name) =>
      page.driver.findElement(
        By.xpath(
          `//div[@id="recvList"]//div[contains(@class,"recv-row")][.//div[text()="${name}"]]//input[@placeholder="Qty"]`,
        ),
      );
    await (await qty('Item 00002')).sendKeys('4');
    await scrollUntil('recvList', 1, '.recv-row', '.recv-row__name', 'Item 03000');
    await (await qty('Item 03000')).sendKeys('6');
    await scrollUntil('recvList', 0, '.recv-row', '.recv-row__name', 'Item 00002');
    assert.equal(await (await qty('Item 00002')).getAttribute('value'), '4');

    await page.press('Receive stock', 'receiveModal');
    await page.toast('Received stock for 2 items');
    const log = await queryStore(home.dbPath, 'SELECT item_id, change FROM stock_log ORDER BY id');
    assert.deepEqual(log, [
      { item_id: 2, change: 4 },
      { item_id: 3000, change: 6 },
    ]);
  });
});
