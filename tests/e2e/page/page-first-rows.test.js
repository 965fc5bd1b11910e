'use strict';
// At the start with a long list, the first screen of rows is drawn from a
// first small answer and the whole list arrives behind it: the rows first
// seen are the list's first rows, nothing moves when the rest arrives, and
// a search typed while the list is still arriving keeps every key and
// filters the whole list. The counts and the list's height are the whole
// list's once it has come.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

const COUNT = 60000;

test('the first rows come first and the whole list behind them', async (t) => {
  const home = makeHome('first-rows');
  await (await launch({ home })).quit();
  // Names sort in reverse of their ids, so the first rows are not simply
  // the first ids; every fifth item is out of stock.
  execFileSync('sqlite3', [
    home.dbPath,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${COUNT})
     INSERT INTO inventory (name, sku, category, quantity, unit_cost, low_stock)
     SELECT printf('Item %05d', ${COUNT} - i), printf('SKU-%05d', i), 'Bulk', (i % 5) * 3, 1, 0 FROM n;`,
  ]);
  const app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  const page = new Page(app);

  const shown = () =>
    app.script(() => ({
      names: [...document.querySelectorAll('#itemList .item .item-name__text')].slice(0, 5).map((el) => el.textContent),
      tops: [...document.querySelectorAll('#itemList .item')].slice(0, 5).map((el) => Math.round(el.getBoundingClientRect().top)),
      all: document.getElementById('cAll').textContent,
    }));
  const first = await waitFor(
    async () => {
      const now = await shown();
      return now.names.length ? now : null;
    },
    { timeout: 30000, interval: 0, what: 'the first rows' },
  );
  assert.deepEqual(first.names, ['Item 00000', 'Item 00001', 'Item 00002', 'Item 00003', 'Item 00004']);
  // Typed at once, by keys, while the list may still be arriving.
  await page.keysByHand('Item 0123', await page.find('#searchInput'));

  await waitFor(async () => (await shown()).all === String(COUNT), { timeout: 30000, what: 'the whole list' });
  assert.equal(await page.value('searchInput'), 'Item 0123', 'no key was lost');
  await waitFor(async () => (await page.sidebarNames()).length === 10, { what: 'the search over the whole list' });
  assert.deepEqual(await page.sidebarNames(), Array.from({ length: 10 }, (_, i) => `Item 0123${i}`));
  assert.deepEqual(await page.counts(), [String(COUNT), '0', String(COUNT / 5)]);

  // Emptied, the search gives back the whole list, its first rows where
  // they were at first sight and a height for every row.
  await page.type('searchInput', '');
  await waitFor(async () => (await shown()).names[0] === 'Item 00000', { what: 'the whole list again' });
  const again = await shown();
  assert.deepEqual([again.names, again.tops], [first.names, first.tops]);
  const height = await app.script(() => {
    const list = document.getElementById('itemList');
    const row = list.querySelector('.item').getBoundingClientRect().height;
    return list.scrollHeight / row;
  });
  assert.ok(height >= COUNT - 1, `the list is ${height} rows high`);
});
