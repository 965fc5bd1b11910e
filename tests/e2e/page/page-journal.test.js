'use strict';
// Corrections in the window: a sale undone by Ctrl+Z while the toast offers
// Undo leaves the list, the editor and the movements as they were before it,
// unit cost included, with the opposite movement booked; "Reverse…" in the
// editor's own movements asks, books the opposite and redraws what it touched.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page, queryStore } = require('../lib/page');

test('undo right after', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [bolt] = await page.seed([
    { name: 'Bolt', sku: 'B-1', quantity: 12, low_stock: 10, unit_cost: 2.5, unit_price: 4 },
    { name: 'Nut', sku: 'N-1', quantity: 3 },
  ]);

  await t.test('a sale, then Ctrl+Z: the list and the movements as before', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    const listBefore = await page.sidebarRows();
    const movementsBefore = await page.movements();

    await page.type('fAdjQty', '5');
    await page.type('fAdjReason', 'Sale');
    await page.press('− Out');
    await page.toast('Stock updated');
    await waitFor(() => app.script(() => document.getElementById('undoToast').classList.contains('show')), {
      what: 'the Undo offer',
    });
    await waitFor(async () => (await page.value('fQty')) === '7', { what: 'the sale in the editor' });
    assert.notDeepEqual(await page.sidebarRows(), listBefore);
    assert.equal(
      await app.script(() => document.querySelector('#undoToast button').textContent),
      'Undo',
    );

    await page.watchToasts();
    await app.webdriver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
    await page.toast('Undone: \u22125 Bolt, Sale');
    await waitFor(async () => (await page.value('fQty')) === '12', { what: 'the editor back at 12' });
    await waitFor(async () => (await page.movements()).length === 2, { what: 'both movements shown' });
    assert.deepEqual(await page.sidebarRows(), listBefore);
    assert.equal(
      await app.script(() => document.getElementById('undoToast').classList.contains('show')),
      false,
    );
    assert.deepEqual(
      await queryStore(app.home.dbPath, `SELECT change, reason FROM stock_log WHERE item_id = ${bolt} ORDER BY id`),
      [
        { change: -5, reason: 'Sale' },
        { change: 5, reason: 'Undo: Sale' },
      ],
    );
    assert.deepEqual(
      await queryStore(app.home.dbPath, `SELECT quantity, unit_cost FROM inventory WHERE id = ${bolt}`),
      [{ quantity: 12, unit_cost: 2.5 }],
    );
    assert.equal(movementsBefore.length, 0);

    // A second Ctrl+Z finds no offer: nothing more is booked.
    await app.webdriver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
    const [{ n }] = await queryStore(app.home.dbPath, 'SELECT count(*) AS n FROM stock_log');
    assert.equal(n, 2);
  });
});

test('reversing from the item editor', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const [bolt] = await page.seed([
    { name: 'Bolt', sku: 'B-1', quantity: 10, low_stock: 2, unit_cost: 2, unit_price: 4 },
  ]);
  await app.ok('receive_stock', { lines: [{ id: bolt, qty: 10, cost: 4 }], reference: 'PO 7' });
  await app.ok('adjust_stock', { id: bolt, change: -3, reason: 'Sale' });
  const [{ id: delivery }, { id: sale }] = await queryStore(
    app.home.dbPath,
    `SELECT id FROM stock_log WHERE item_id = ${bolt} ORDER BY id`,
  );

  // Clicks the row's own button, which asks first; answers and waits for the click.
  async function reverseRow(index, question, accept) {
    const buttons = await app.webdriver.findElements({ css: '#logBox .log-row' });
    const button = await buttons[index].findElement({ css: 'button' });
    assert.equal(await button.getText(), 'Reverse…');
    await page.watchToasts();
    const clicking = button.click();
    clicking.catch(() => {});
    await page.dialog(question, accept);
    await clicking;
  }

  await t.test('a delivery asks with its unit cost; no books nothing', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    await waitFor(async () => (await page.movements()).length === 2, { what: 'both movements' });
    await reverseRow(1, `Reverse movement #${delivery} (+10 Bolt: Received · PO 7)? The unit cost stays $3.00.`, false);
    const [{ n }] = await queryStore(app.home.dbPath, 'SELECT count(*) AS n FROM stock_log');
    assert.equal(n, 2);
  });

  await t.test('yes books the opposite, and the editor, list and movements follow', async () => {
    await reverseRow(0, `Reverse movement #${sale} (-3 Bolt: Sale)?`, true);
    await page.toast(`Reversed #${sale}`);
    await waitFor(async () => (await page.movements()).length === 3, { what: 'the reversal in the movements' });
    assert.equal(await page.value('fQty'), '20');
    assert.equal((await page.stats())[0][0], '20');
    const rows = await page.movements();
    assert.deepEqual(rows[0].slice(0, 2), [[`Reversal of #${sale}: Sale`, ''], ['+3', 'pos']]);
    assert.deepEqual(rows[0][3], [`reverses #${sale}`, 'muted']);
    assert.deepEqual(rows[1][3], [`reversed by #${sale + 1}`, 'muted']);
    assert.equal(rows[2][3][0], 'Reverse…', 'the delivery can still be reversed');
    assert.equal((await page.sidebarRows())[0].qty, '20');
    assert.deepEqual(
      await queryStore(app.home.dbPath, `SELECT quantity, unit_cost FROM inventory WHERE id = ${bolt}`),
      [{ quantity: 20, unit_cost: 3 }],
    );
  });
});

// The store keeps UTC; a shop in Berlin sees and chooses its own days.
test('times and periods on the local clock', async (t) => {
  const app = await launch({ extraEnv: { TZ: 'Europe/Berlin' } });
  t.after(() => app.quit());
  const page = new Page(app);
  const [seeds] = await page.seed([{ name: 'Seeds', sku: 'S-1', quantity: 50 }]);
  assert.equal(await app.script(() => Intl.DateTimeFormat().resolvedOptions().timeZone), 'Europe/Berlin');
  // A minute after and a minute before today's local midnight, in the store's UTC form.
  const [after, before] = await app.script(() => {
    const now = new Date();
    const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
    const utc = (ms) => new Date(ms).toISOString().slice(0, 19).replace('T', ' ');
    return [utc(midnight + 60000), utc(midnight - 60000)];
  });
  await queryStore(
    app.home.dbPath,
    `INSERT INTO stock_log (item_id, change, reason, created_at) VALUES
       (${seeds}, -2, 'just after midnight', '${after}'),
       (${seeds}, -3, 'just before midnight', '${before}'),
       (${seeds}, -1, 'late sale', '2025-01-14 23:30:00')`,
  );
  const rows = () =>
    app.script(() =>
      [...document.querySelectorAll('#journalList .journal-row')].map((row) => [
        row.children[1].textContent,
        row.querySelector('.journal-row__reason').textContent,
      ]),
    );
  const choose = async (period) => {
    await app.script((p) => {
      const select = document.getElementById('jPeriod');
      select.value = p;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }, period);
  };

  await page.press('Movements');
  await waitFor(async () => (await rows()).length === 3, { what: 'the three movements' });
  const late = (await rows()).find(([, reason]) => reason === 'late sale');
  assert.deepEqual(late, ['2025-01-15 00:30', 'late sale'], 'half past midnight in Berlin, not 23:30 the day before');

  await choose('today');
  await waitFor(async () => (await rows()).length === 1, { what: "today's movements" });
  assert.equal((await rows())[0][1], 'just after midnight');
  assert.equal(await page.text('#journalCount'), '1 movement');
  assert.equal((await page.stats())[1][0], '2', 'units out today');

  await app.script(() => {
    const select = document.getElementById('jPeriod');
    select.value = 'range';
    select.dispatchEvent(new Event('change', { bubbles: true }));
    for (const id of ['jFrom', 'jTo']) {
      const field = document.getElementById(id);
      field.value = '2025-01-15';
      field.dispatchEvent(new Event('change', { bubbles: true }));
    }
  });
  await waitFor(async () => (await rows()).length === 1 && (await rows())[0][1] === 'late sale', {
    what: 'the 15th of January, local',
  });
});

// The journal shows the program's own reasons in the interface's language
// and finds them by those words, although the store keeps them in English.
test("the journal finds the program's own reasons by the words it shows them in", async (t) => {
  const app = await launch({ extraEnv: { LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: 'de_DE.UTF-8' } });
  t.after(() => app.quit());
  const page = new Page(app);
  const [seeds] = await page.seed([{ name: 'Saatgut', sku: 'S-1', quantity: 50 }]);
  await queryStore(
    app.home.dbPath,
    `INSERT INTO stock_log (item_id, change, reason) VALUES
       (${seeds}, -2, 'Stock count · März'), (${seeds}, 5, 'Received · PO-7'),
       (${seeds}, -1, 'Verkauf'), (${seeds}, 2, 'Reversal of #1: Stock count')`,
  );
  const words = (await app.ok('interface_texts', { language: 'de' })).texts;
  const german = (context, text) => words[`${context}\u0004${text}`] || words[text];
  const reasons = () =>
    app.script(() =>
      [...document.querySelectorAll('#journalList .journal-row .journal-row__reason')].map((r) => r.textContent),
    );
  await app.script(() => document.querySelector('[data-action="showJournal"]').click());
  await waitFor(async () => (await reasons()).length === 4, { what: 'the four movements' });

  const count = german('movement reason', 'Stock count');
  assert.notEqual(count, 'Stock count', 'the catalog has its own word');
  for (const [typed, expected] of [
    [count.toLowerCase(), [`${german('', 'Reversal of #{id}: {reason}').replace('{id}', '1').replace('{reason}', count)}`, `${count} · März`]],
    [german('movement reason', 'Received'), [`${german('movement reason', 'Received')} · PO-7`]],
    ['verkauf', ['Verkauf']],
    ['Stock count', [`${german('', 'Reversal of #{id}: {reason}').replace('{id}', '1').replace('{reason}', count)}`, `${count} · März`]],
    ['xyz', []],
  ]) {
    await page.typeByHand('jText', typed);
    await waitFor(async () => JSON.stringify(await reasons()) === JSON.stringify(expected), {
      what: `${typed}: ${expected.join(', ')}`,
    });
  }
});
