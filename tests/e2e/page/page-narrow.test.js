'use strict';
// The smallest window, 820 x 520: the journal's reason and "Reverse…" in
// view, and variants whose names share a long beginning told apart in the
// item list.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

test('at 820 x 520', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const ids = await page.seed([
    { name: 'Garden hose with wall reel and brass fittings, 15 m', sku: 'GH-15', quantity: 9 },
    { name: 'Garden hose with wall reel and brass fittings, 30 m', sku: 'GH-30', quantity: 4 },
  ]);
  await app.ok('adjust_stock', { id: ids[0], change: -2, reason: 'sold to a walk-in customer' });
  await app.ok('adjust_stock', { id: ids[1], change: 12, reason: 'Received · PO-0007 · DN 4471' });
  await app.webdriver.manage().window().setRect({ width: 820, height: 520 });
  await waitFor(async () => (await app.script(() => innerWidth)) === 820, { what: 'the window at 820 px' });
  await page.reload();

  await t.test('variants that share a long beginning show their different ends', async () => {
    const seen = await app.script(() =>
      [...document.querySelectorAll('#itemList .item')].map((row) => {
        const tail = row.querySelector('.item-name__tail');
        const box = row.getBoundingClientRect();
        const r = tail ? tail.getBoundingClientRect() : null;
        return {
          tail: tail ? tail.textContent : null,
          inside: !!r && r.width > 0 && r.right <= box.right && r.left >= box.left,
          whole: row.querySelector('.item-name__text').textContent,
        };
      }),
    );
    assert.deepEqual(
      seen.map((s) => [s.tail, s.inside]),
      [
        [' fittings, 15 m', true],
        [' fittings, 30 m', true],
      ],
    );
    assert.equal(seen[0].whole, 'Garden hose with wall reel and brass fittings, 15 m');
  });

  await t.test("the journal shows every movement's reason whole and its Reverse… button", async () => {
    await page.press('Movements');
    await waitFor(() => app.script(() => document.querySelectorAll('#journalList .journal-row').length === 2), {
      what: 'the movements',
    });
    const rows = await app.script(() =>
      [...document.querySelectorAll('#journalList .journal-row')].map((row) => {
        const reason = row.querySelector('.journal-row__reason');
        const button = row.querySelector('button');
        const scroller = document.getElementById('journalScroll').getBoundingClientRect();
        const b = button.getBoundingClientRect();
        const time = row.children[1];
        return {
          reason: reason.textContent,
          reasonWhole: reason.scrollWidth <= reason.clientWidth,
          timeWhole: time.scrollWidth <= time.clientWidth,
          button: button.textContent,
          buttonInView:
            b.right <= scroller.right && b.left >= scroller.left && b.right <= innerWidth && button.scrollWidth <= button.clientWidth,
        };
      }),
    );
    assert.deepEqual(rows, [
      { reason: 'Received · PO-0007 · DN 4471', reasonWhole: true, timeWhole: true, button: 'Reverse…', buttonInView: true },
      { reason: 'sold to a walk-in customer', reasonWhole: true, timeWhole: true, button: 'Reverse…', buttonInView: true },
    ]);
    await page.screenshot('narrow/journal-820x520');
  });

  await t.test("the editor's movements are a table: change and time in their own columns", async () => {
    await app.ok('adjust_stock', { id: ids[0], change: -1, reason: 'x' });
    await page.redrawn(() => page.clickRow('Garden hose with wall reel and brass fittings, 15 m'));
    await waitFor(async () => (await page.movements()).length === 2, { what: 'the movements' });
    const columns = await app.script(() =>
      [...document.querySelectorAll('#logBox .log-row')].map((row) =>
        [...row.children].slice(0, 3).map((cell) => Math.round(cell.getBoundingClientRect().left)),
      ),
    );
    assert.equal(columns.length, 2);
    assert.deepEqual(columns[0], columns[1], 'reason, change and time start at the same places in every row');
    await page.screenshot('narrow/editor-820x520');
  });
});
