'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { By, Key } = require('selenium-webdriver');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');
const { scanAsKeyboard } = require('../lib/x-keys');
const { draft, waitForStoredScans } = require('../lib/count-draft');

// One scan or a few, as key presses that WebDriver sends to the page.
async function scanBursts(app, codes) {
  let actions = app.webdriver.actions();
  for (const code of codes) actions = actions.sendKeys(code, Key.ENTER);
  await actions.perform();
}

// The counted lines as drawn, top first: [id, name, on hand, counted, difference, its class].
function drawnLines(app) {
  return app.script(() =>
    [...document.querySelectorAll('#countLines .count-row')].map((row) => [
      Number(row.dataset.line),
      row.querySelector('.count-row__name').textContent,
      row.querySelector('.count-row__num').textContent,
      row.querySelector('input').value,
      row.querySelector('.count-diff').textContent,
      row.querySelector('.count-diff').className.replace('count-row__num count-diff', '').trim(),
      row.classList.contains('count-row--hit'),
    ]),
  );
}

// The colours of the drawn differences, plus first, then plain.
function diffColours(app) {
  return app.script(() =>
    ['.count-diff.pos', '.count-diff:not(.pos):not(.neg)', '.count-diff.neg']
      .map((sel) => document.querySelector(`#countLines ${sel}`))
      .filter(Boolean)
      .map((el) => getComputedStyle(el).color),
  );
}

// The list of items not counted yet follows a scan a frame later.
function restTitle(page, text) {
  return waitFor(async () => (await page.text('#countRestTitle')) === text, { what: text });
}

function focusedId(app) {
  return app.script(() => document.activeElement && document.activeElement.id);
}

function countedField(page, id) {
  return page.find(`#countLines .count-row[data-line="${id}"] input`);
}

test('a stock count with a barcode scanner', async (t) => {
  const home = makeHome('count');
  let app = await launch({ home });
  t.after(async () => {
    await app.quit();
    home.remove();
  });
  let page = new Page(app);

  const names = ['Apple', 'Bolt', 'Chisel', 'Drum', 'Easel', 'Flute', 'Gong'];
  const ids = await page.seed([
    { name: 'Apple', sku: 'AP-1', category: 'Fruit', quantity: 4, unit_cost: 1 },
    { name: 'Bolt', sku: 'BO-6', category: 'Tools', quantity: 20, unit_cost: 0.5 },
    { name: 'Chisel', sku: 'CH-2', category: 'Tools', quantity: 3, unit_cost: 5 },
    { name: 'Drum', sku: 'dr-9', category: 'Music', quantity: 1, unit_cost: 40 },
    { name: 'Easel', sku: ' EA-5 ', category: 'Art', quantity: 0, unit_cost: 12 },
    { name: 'Flute', sku: 'FL-1', category: 'Music', quantity: 2, unit_cost: 30 },
    { name: 'Gong', sku: 'GO-1', category: 'Music', quantity: 1, unit_cost: 90 },
  ]);
  const id = Object.fromEntries(names.map((n, i) => [n, ids[i]]));

  await t.test('the Orders and Count buttons sit after Receive and the top bar fits 820 px on one line', async () => {
    const labels = await app.script(() =>
      [...document.querySelectorAll('.topbar-actions button')].map((b) => b.textContent),
    );
    assert.deepEqual(labels, [
      'Reports', 'Receive', 'Orders', 'Count', 'Movements', 'Export', 'Import', 'Business', 'Backups', '+ New item',
    ]);
    const win = app.webdriver.manage().window();
    const before = await win.getRect();
    await win.setRect({ width: 820, height: 600 });
    await waitFor(() => app.script(() => window.innerWidth === 820), { what: 'an 820 px window' });
    // The style sheet follows the new size at the next rendering.
    await app.asyncScript((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
    const fit = await app.script(() => {
      const bar = document.querySelector('.topbar-actions');
      const tops = [...bar.children].map((b) => b.getBoundingClientRect().top);
      return { scrolls: bar.scrollWidth > bar.clientWidth, lines: new Set(tops).size };
    });
    assert.deepEqual(fit, { scrolls: false, lines: 1 });
    await win.setRect({ width: before.width, height: before.height });
  });

  await t.test('the count view opens with the scan field holding the focus', async () => {
    await page.press('Count');
    await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
    assert.equal(await focusedId(app), 'countScan');
    assert.equal(await page.text('#countLines'), 'Nothing counted yet. Scan an item to count it.');
    assert.equal(await page.text('#countRestTitle'), 'Not counted yet (7)');
    assert.deepEqual(await draft(app), { started: null, lines: [] });
  });

  // 50 codes in varied case and spacing; the store must end with every one.
  const plan = [];
  const pattern = ['AP-1', 'bo-6', ' BO-6 ', 'ch-2', 'DR-9', 'Ea-5', 'BO-6', 'ap-1', 'DR-9 ', 'BO-6'];
  for (let i = 0; i < 50; i++) plan.push(pattern[(i * 7) % pattern.length]);
  const skuOf = { 'ap-1': 'Apple', 'bo-6': 'Bolt', 'ch-2': 'Chisel', 'dr-9': 'Drum', 'ea-5': 'Easel' };
  const expected = new Map();
  for (const code of plan) {
    const itemId = id[skuOf[code.trim().toLowerCase()]];
    expected.set(itemId, (expected.get(itemId) || 0) + 1);
  }

  await t.test('50 scans as fast key bursts are all counted, in order', async (st) => {
    await app.script(() => {
      window.__enters = [];
      document.getElementById('countScan').addEventListener('keydown', (e) => {
        if (e.key === 'Enter') window.__enters.push(performance.now());
      });
    });
    const typing = Date.now();
    await scanAsKeyboard(app, plan);
    st.diagnostic(`xdotool typed the 50 scans in ${Date.now() - typing} ms`);
    await waitForStoredScans(app, 50);
    const stored = await draft(app);
    // Lines in the order each item was first scanned, each with its number of scans.
    assert.deepEqual(stored.lines, [...expected.entries()]);
    const enters = await app.script(() => window.__enters);
    assert.equal(enters.length, 50);
    st.diagnostic(`50 scans reached the page in ${Math.round(enters[49] - enters[0])} ms`);
    assert.match(stored.started, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);

    const lastScanned = id[skuOf[plan[plan.length - 1].trim().toLowerCase()]];
    const lines = await drawnLines(app);
    assert.equal(lines[0][0], lastScanned, 'the last scan is on top');
    assert.equal(lines[0][6], true, 'and highlighted');
    assert.equal(lines.filter((l) => l[6]).length, 1);
    assert.deepEqual(
      new Map(lines.map((l) => [l[0], Number(l[3])])),
      expected,
      'the page shows what the store holds',
    );
    assert.equal(await page.text('#countLinesTitle'), 'Counted (5)');
    await restTitle(page, 'Not counted yet (2)');
    assert.equal(await focusedId(app), 'countScan');
    assert.equal(await page.value('countScan'), '');
    await page.screenshot('count-scanned');
  });

  await t.test('differences are coloured and totalled at cost', async () => {
    const byId = new Map((await drawnLines(app)).map((l) => [l[0], l]));
    const onHand = { Apple: 4, Bolt: 20, Chisel: 3, Drum: 1, Easel: 0 };
    for (const name of ['Apple', 'Bolt', 'Chisel', 'Drum', 'Easel']) {
      const diff = expected.get(id[name]) - onHand[name];
      const line = byId.get(id[name]);
      assert.equal(line[4], (diff > 0 ? '+' : '') + String(diff), name);
      assert.equal(line[5], diff > 0 ? 'pos' : diff < 0 ? 'neg' : '', name);
    }
    assert.deepEqual(await diffColours(app), ['rgb(21, 128, 61)', 'rgb(17, 17, 17)']);
    assert.deepEqual(
      await app.script(() =>
        [...document.querySelectorAll('#countTotals .stat')].map((s) => s.textContent),
      ),
      ['5Lines counted', '4Lines with a difference', `$${(6 * 1 + 2 * 5 + 9 * 40 + 5 * 12).toFixed(2)}Difference at cost`],
    );
  });

  await t.test('typing a counted value sets the count; Enter goes back to scanning', async () => {
    const field = await countedField(page, id.Bolt);
    await field.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
    await field.sendKeys('17');
    await waitFor(
      async () => new Map((await draft(app)).lines).get(id.Bolt) === 17,
      { what: 'the typed count in the store' },
    );
    const bolt = (await drawnLines(app)).find((l) => l[0] === id.Bolt);
    assert.deepEqual(bolt.slice(2, 6), ['20', '17', '-3', 'neg']);
    assert.ok((await diffColours(app)).includes('rgb(220, 38, 38)'), 'a shortfall shows red');
    await field.sendKeys(Key.ENTER);
    assert.equal(await focusedId(app), 'countScan');
    expected.set(id.Bolt, 17);
  });

  // Bolt's line was counted at 17 with 20 on hand; one sold after that.
  const soldSince = new Map([[id.Bolt, 1]]);
  await t.test('a sale made after a line was counted is kept, and the line says so', async () => {
    let actions = app.webdriver.actions().keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL);
    await actions.sendKeys('bolt', Key.ENTER).perform();
    await waitFor(async () => (await page.value('fName')) === 'Bolt', { what: 'Bolt open' });
    await page.watchToasts();
    actions = app.webdriver.actions();
    await actions.sendKeys('1', Key.TAB, 'sold 1', Key.ENTER, Key.ENTER).perform();
    await page.toast('Stock updated');
    assert.equal((await app.ok('get_item', { id: id.Bolt })).quantity, 19);
    await page.type('searchInput', '');

    await page.press('Count');
    await waitFor(() => page.exists(`#countLines .count-row[data-line="${id.Bolt}"]`), { what: 'the lines' });
    const bolt = (await drawnLines(app)).find((l) => l[0] === id.Bolt);
    // On hand now 19; the count found 3 fewer than the 20 there were when counting.
    assert.deepEqual(bolt.slice(2, 6), ['19', '17', '-3', 'neg']);
    assert.equal(
      await page.text(`#countLines .count-row[data-line="${id.Bolt}"] .count-row__meta`),
      'BO-6 · sold 1 since counted',
    );
    const line = (await app.ok('get_count')).lines.find((l) => l.id === id.Bolt);
    assert.deepEqual([line.counted, line.on_hand_at_count], [17, 20]);
    assert.equal(await focusedId(app), 'countScan');
  });

  await t.test('an unknown code says so, beeps, and is selected for the next scan', async () => {
    await app.script(() => {
      window.__tones = 0;
      const start = OscillatorNode.prototype.start;
      OscillatorNode.prototype.start = function (...args) {
        window.__tones++;
        return start.apply(this, args);
      };
    });
    await scanBursts(app, [' ZZ-404 ']);
    await waitFor(() => page.text('#countMessage').then((m) => m !== ''), { what: 'the message' });
    assert.equal(await page.text('#countMessage'), 'No item with code ZZ-404');
    assert.equal(await app.script(() => window.__tones), 1);
    // The code can go to an item as one of its codes, to an item without a
    // SKU as its SKU, or to a new item.
    assert.deepEqual(
      await app.script(() => [...document.querySelectorAll('#countUnknown button')].map((b) => b.textContent)),
      ['Attach to an item…', 'Give it to an item without a SKU…', 'New item with this SKU', '\u2715'],
    );
    const unknownCodes = () =>
      app.script(() => [...document.querySelectorAll('#countUnknown .count-unknown__code')].map((c) => c.textContent));
    assert.deepEqual(
      await app.script(() => {
        const f = document.getElementById('countScan');
        return [document.activeElement === f, f.value, f.selectionStart, f.selectionEnd];
      }),
      [true, 'ZZ-404', 0, 6],
    );
    // The next scan replaces the selected text.
    await scanBursts(app, ['AP-1']);
    expected.set(id.Apple, expected.get(id.Apple) + 1);
    await waitFor(
      async () => new Map((await draft(app)).lines).get(id.Apple) === expected.get(id.Apple),
      { what: 'the scan after the unknown code' },
    );
    assert.equal(await page.text('#countMessage'), '');
    assert.equal(await page.value('countScan'), '');
    // The unknown code stays listed through the next scans, until dismissed.
    await scanBursts(app, ['QQ-7']);
    await waitFor(async () => (await unknownCodes()).length === 2, { what: 'the second unknown code' });
    assert.deepEqual(await unknownCodes(), ['No item with code QQ-7', 'No item with code ZZ-404']);
    await (await page.find('#countUnknown [data-action="dismissUnknownCode"][data-code="ZZ-404"]')).click();
    assert.deepEqual(await unknownCodes(), ['No item with code QQ-7']);
    await (await page.find('#countUnknown [data-action="dismissUnknownCode"]')).click();
    assert.deepEqual(await unknownCodes(), []);
    assert.equal(await focusedId(app), 'countScan');
  });

  await t.test('a text that is no SKU but part of names offers those items', async () => {
    await scanBursts(app, ['flu']);
    await waitFor(() => page.exists('#countChoices .count-choice'), { what: 'the choices' });
    const choices = await app.script(() =>
      [...document.querySelectorAll('#countChoices .count-choice__name')].map((c) => c.textContent),
    );
    assert.deepEqual(choices, ['Flute']);
    // Down goes into the items offered, Enter picks one.
    await app.webdriver.actions().sendKeys(Key.ARROW_DOWN).perform();
    assert.equal(await app.script(() => document.activeElement.className), 'count-choice');
    await app.webdriver.actions().sendKeys(Key.ENTER).perform();
    expected.set(id.Flute, 1);
    await waitFor(
      async () => new Map((await draft(app)).lines).get(id.Flute) === 1,
      { what: 'the picked item in the store' },
    );
    assert.equal((await drawnLines(app))[0][0], id.Flute);
    assert.equal(await focusedId(app), 'countScan');
  });

  await t.test('a count typed by keyboard: Down from the scan field into the top line', async () => {
    await app.webdriver.actions().sendKeys(Key.ARROW_DOWN, '3', Key.ENTER).perform();
    expected.set(id.Flute, 3);
    await waitFor(
      async () => new Map((await draft(app)).lines).get(id.Flute) === 3,
      { what: 'the typed count in the store' },
    );
    assert.equal(await focusedId(app), 'countScan');
  });

  await t.test('not counted yet, shelf by shelf: filtered by category', async () => {
    await restTitle(page, 'Not counted yet (1)');
    const select = await page.find('#countCategory');
    await select.findElement(By.css('option[value="Tools"]')).click();
    assert.equal(await page.text('#countRestTitle'), 'Not counted yet (0)');
    await select.findElement(By.css('option[value="Music"]')).click();
    assert.equal(await page.text('#countRestTitle'), 'Not counted yet (1)');
    assert.equal(await page.text('#countRest .count-row__name'), 'Gong');
    // Gong is not on the shelf: added at 0, its value ready to type over.
    await page.button('Add', 'countRest').then((b) => b.click());
    await waitFor(async () => new Map((await draft(app)).lines).get(id.Gong) === 0, {
      what: 'Gong counted at 0',
    });
    expected.set(id.Gong, 0);
    assert.equal(await app.script(() => document.activeElement.closest('.count-row').dataset.line), String(id.Gong));
    assert.equal(await page.text('#countRestTitle'), 'Not counted yet (0)');
  });

  let before;
  await t.test('the draft survives a restart of the program', async () => {
    before = await draft(app);
    const shown = await drawnLines(app);
    await app.quit();
    app = await launch({ home });
    page = new Page(app);
    await page.press('Count');
    await waitFor(() => page.exists('#countLines .count-row'), { what: 'the counted lines' });
    assert.deepEqual(await draft(app), before);
    const again = await drawnLines(app);
    assert.deepEqual(
      new Map(again.map((l) => [l[0], l.slice(1, 6)])),
      new Map(shown.map((l) => [l[0], l.slice(1, 6)])),
    );
    // The start in the computer's own time, not the store's UTC.
    const local = await app.script(
      (utc) =>
        new Date(utc.replace(' ', 'T') + 'Z').toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' }),
      before.started,
    );
    assert.equal(await page.text('#countStarted'), `Started ${local}`);
  });

  await t.test('applying books each difference and redraws the list and chips', async () => {
    const items = new Map((await app.ok('list_items')).map((it) => [it.id, it]));
    const differing = [...expected].filter(([itemId, n]) => items.get(itemId).quantity !== n).length;
    await page.typeByHand('countRef', ' Shelf A ');
    await page.press('Apply count');
    await page.dialog(`Book ${differing} differences as stock movements?`);
    await page.toast(`Count applied: ${differing} items changed`);
    assert.deepEqual(await draft(app), { started: null, lines: [] });
    await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the emptied view' });

    const after = new Map((await app.ok('list_items')).map((it) => [it.id, it.quantity]));
    // What was sold after counting stays sold.
    for (const [itemId, n] of expected) assert.equal(after.get(itemId), n - (soldSince.get(itemId) || 0));
    const rows = new Map((await page.sidebarRows()).map((r) => [r.name, r.qty]));
    for (const name of names) assert.equal(rows.get(name), String(after.get(id[name])), name);
    // Gong at 0 and the rest above: one "out".
    assert.deepEqual(await page.counts(), ['7', '0', '1']);
    assert.equal(await page.text('#countRestTitle'), 'Not counted yet (7)');
  });

  await t.test('the movements show in the item history', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    const movements = await page.movements();
    assert.equal(movements[0][0][0], 'Stock count · Shelf A');
    assert.deepEqual(movements[0][1], ['-3', 'neg']);
  });

  await t.test('discarding asks, then drops the draft and changes nothing else', async () => {
    await page.press('Count');
    await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
    await scanBursts(app, ['CH-2', 'FL-1', 'CH-2']);
    await waitFor(async () => (await draft(app)).lines.length === 2, { what: 'the new draft' });
    await page.find(`#countLines .count-row[data-line="${id.Flute}"] button`).click();
    await waitFor(async () => (await draft(app)).lines.length === 1, { what: 'the line removed' });
    assert.deepEqual((await draft(app)).lines, [[id.Chisel, 2]]);
    assert.deepEqual((await drawnLines(app)).map((l) => l[0]), [id.Chisel]);
    assert.equal(await focusedId(app), 'countScan');

    // A delivery received meanwhile shows in the count's on-hand figures and
    // beside the line; applying would keep it.
    await page.press('Receive');
    await page.type('recvSearch', 'Chisel');
    await page.find('#recvList input[data-field="qty"]').then((f) => f.sendKeys('4'));
    await page.press('Receive stock', 'receiveModal');
    await page.toast('Received stock for 1 item');
    await waitFor(async () => (await drawnLines(app))[0][2] === '9', { what: 'Chisel on hand 9' });
    // The count is measured against the 5 there were when counting.
    assert.deepEqual((await drawnLines(app))[0].slice(2, 6), ['9', '2', '-3', 'neg']);
    assert.equal(await page.text('#countLines .count-row__meta'), 'CH-2 · 4 in since counted');

    const stock = await app.ok('list_items');
    await page.press('Discard count');
    await page.dialog('Discard this count? Every counted line is dropped; no stock changes.', false);
    assert.equal((await draft(app)).lines.length, 1, 'declined: the draft stays');
    await page.press('Discard count');
    await page.dialog('Discard this count? Every counted line is dropped; no stock changes.');
    await page.toast('Count discarded');
    assert.deepEqual(await draft(app), { started: null, lines: [] });
    assert.deepEqual(await app.ok('list_items'), stock);
    assert.equal(await page.text('#countLines'), 'Nothing counted yet. Scan an item to count it.');
  });
});

// A count longer than the rows drawn at once: lines move to the top as they
// are scanned while the rest of the drawn lines keep their elements, and the
// whole list, scrolled through, stays in order.
test('a long count keeps its lines in order as scans move them to the top', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const items = [];
  for (let i = 1; i <= 60; i++) items.push({ name: `Part ${String(i).padStart(2, '0')}`, sku: `P-${i}` });
  const ids = await page.seed(items);
  await page.press('Count');
  await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });

  // New lines, lines far down the list, the top line again, lines just drawn.
  const plan = [];
  for (let i = 1; i <= 60; i++) plan.push(i);
  plan.push(1, 2, 60, 60, 30, 59, 1, 45, 44, 45, 10, 3, 3, 58);
  const order = [];
  const counted = new Map();
  for (const n of plan) {
    const itemId = ids[n - 1];
    if (order.includes(itemId)) order.splice(order.indexOf(itemId), 1);
    order.unshift(itemId);
    counted.set(itemId, (counted.get(itemId) || 0) + 1);
  }
  await scanAsKeyboard(app, plan.map((n) => `P-${n}`));
  await waitForStoredScans(app, plan.length);

  const drawn = await drawnLines(app);
  assert.ok(drawn.length < order.length, 'only part of the list is drawn');
  assert.deepEqual(
    drawn.map((l) => [l[0], Number(l[3])]),
    order.slice(0, drawn.length).map((itemId) => [itemId, counted.get(itemId)]),
  );
  assert.deepEqual(drawn.filter((l) => l[6]).map((l) => l[0]), [order[0]], 'one line highlighted');
  // Each drawn row is named by its place.
  assert.deepEqual(
    await app.script(() => [...document.querySelectorAll('#countLines .count-row')].map((r) => r.id)),
    drawn.map((_, i) => `countLines-row-${i}`),
  );

  // Scrolled to its end, the list shows the first lines scanned, in order.
  await app.script(() => {
    const box = document.getElementById('countLines');
    box.scrollTop = box.scrollHeight;
  });
  await waitFor(
    async () => {
      const rows = await drawnLines(app);
      return rows.length > 0 && rows[rows.length - 1][0] === order[order.length - 1];
    },
    { what: 'the last line drawn' },
  );
  const tail = await drawnLines(app);
  assert.deepEqual(
    tail.map((l) => l[0]),
    order.slice(order.length - tail.length),
  );
});
