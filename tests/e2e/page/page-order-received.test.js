'use strict';
// A received order shows what came at what cost beside what was ordered:
// fourteen of twenty bolts ordered at 17.10 come in at 15.00 through the
// receive dialog, typed as a person types them, and the order then shows
// the received quantity, its cost and the received total, with the ordered
// figures as they were, inside the window at its smallest; reversing the
// delivery takes its cost out again.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

test('an order received at another cost than ordered', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [bolt] = await page.seed([{ name: 'Carriage bolt', sku: 'CB-8', quantity: 3, unit_cost: 16, supplier: 'Acme' }]);
  const id = await app.ok('save_order', { order: { supplier: 'Acme', lines: [{ id: bolt, quantity: 20, unit_cost: 17.1 }] } });
  await app.ok('mark_order_sent', { id });
  // At a person's pace: keys as fast as WebDriver's are a scanner's, which
  // the receive dialog gives to its filter.
  const typeInto = async (css, text) => {
    const field = await page.find(css);
    await field.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    await page.keysByHand(text, field);
  };
  // The order's line and footer as the user reads them, by column heading.
  const shown = () =>
    app.script(() => {
      const table = document.querySelector('#mainArea .order-lines');
      // The second heading row under its group: "Ordered Qty", "Received Cost".
      const heads = [...table.querySelectorAll('thead tr:last-child th')].map((th) => {
        const group = th.getAttribute('headers');
        return (group ? `${document.getElementById(group).textContent} ` : '') + th.textContent;
      });
      const row = table.querySelector('tbody tr');
      const line = {};
      heads.forEach((head, i) => {
        if (head) line[head] = row.cells[i].textContent;
      });
      const foot = table.querySelector('tfoot tr');
      return {
        line,
        title: row.cells[heads.indexOf('Received Cost')].getAttribute('title'),
        total: foot.cells[heads.indexOf('Ordered Total')].textContent,
        receivedTotal: foot.cells[heads.indexOf('Received Total')].textContent,
      };
    });

  await page.press('Orders');
  await waitFor(() => page.exists(`[data-action="openOrder"][data-id="${id}"]`), { what: 'the order in the list' });
  await page.press('PO-0001', 'mainArea');
  await waitFor(() => page.exists('#mainArea .order-lines'), { what: 'the order' });
  assert.deepEqual((await shown()).line, {
    SKU: 'CB-8',
    Item: 'Carriage bolt',
    'Ordered Qty': '20',
    'Ordered Cost': '$17.10',
    'Ordered Total': '$342.00',
    'Received Qty': '0',
    'Received Cost': '—',
    'Received Total': '—',
  });

  await page.press('Receive…', 'mainArea');
  await waitFor(async () => (await page.text('#recvTitle')) === 'Receive PO-0001', { what: 'the receive dialog' });
  await typeInto('input[aria-label="Quantity received of Carriage bolt"]', '14');
  await typeInto('input[aria-label="New unit cost of Carriage bolt (optional)"]', '15.00');
  await page.press('Receive stock', 'receiveModal');
  await waitFor(async () => (await page.text('#mainArea .report-title .order-status')) === 'partly received', {
    what: 'the order partly received',
  });

  assert.deepEqual(await shown(), {
    line: {
      SKU: 'CB-8',
      Item: 'Carriage bolt',
      'Ordered Qty': '20',
      'Ordered Cost': '$17.10',
      'Ordered Total': '$342.00',
      'Received Qty': '14',
      'Received Cost': '$15.00',
      'Received Total': '$210.00',
    },
    title: '14 at $15.00',
    total: '$342.00',
    receivedTotal: '$210.00',
  });
  // The cost that differs from the order's is marked.
  assert.equal(await app.script(() => document.querySelector('[data-received-cost]').classList.contains('order-over')), true);

  // At the smallest window the received columns are still inside it.
  await page.resize(820, 520);
  const outside = await app.script(() =>
    [...document.querySelectorAll('#mainArea .order-lines th, #mainArea .order-lines td')]
      .filter((cell) => cell.getBoundingClientRect().right > document.getElementById('mainArea').getBoundingClientRect().right + 0.5)
      .map((cell) => cell.textContent),
  );
  assert.deepEqual(outside, [], 'cells past the main area at 820 x 520');

  // The delivery reversed: the order, opened again, has nothing received.
  const delivery = (await app.ok('get_order', { id })).lines[0].receipts[0].movement_id;
  await app.ok('reverse_movement', { id: delivery });
  await page.press('Orders');
  await waitFor(() => page.exists(`[data-action="openOrder"][data-id="${id}"]`), { what: 'the order in the list again' });
  await page.press('PO-0001', 'mainArea');
  await waitFor(async () => (await page.text('#mainArea .report-title .order-status')) === 'sent', { what: 'the order open again' });
  const after = await shown();
  assert.equal(after.line['Received Qty'], '0');
  assert.equal(after.line['Received Cost'], '—');
  assert.equal(after.receivedTotal, '$0.00');
});
