'use strict';
// Every view and dialog is usable at the smallest window and at a large one:
// nothing scrolls sideways and every dialog's buttons are inside the window.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

// Elements that scroll sideways (or the page itself), as "tag#id.class" texts.
function sidewaysScrollers() {
  const found = [];
  const root = document.scrollingElement;
  if (root.scrollWidth > root.clientWidth) found.push('the page');
  for (const el of document.querySelectorAll('*')) {
    const style = getComputedStyle(el);
    if (!['auto', 'scroll'].includes(style.overflowX) || el.offsetParent === null) continue;
    if (el.scrollWidth > el.clientWidth + 1) found.push(`${el.tagName}#${el.id}.${el.className}`);
  }
  return found;
}

// Figures (money, counts, quantities) whose text the layout broke across
// lines, as their texts: a figure is a leaf element whose whole text is a
// number with an optional sign, currency symbol and separators.
function brokenFigures() {
  const figure = /^[+\-]?[^\sA-Za-z\d]{0,3}[+\-]?\d[\d.,\u00a0\u202f]*$/;
  const broken = [];
  for (const el of document.querySelectorAll('#mainArea *, .topbar *')) {
    if (el.children.length || el.offsetParent === null) continue;
    const text = el.textContent.trim();
    if (!figure.test(text)) continue;
    const range = document.createRange();
    range.selectNodeContents(el);
    const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
    if (tops.size > 1) broken.push(text);
  }
  return broken;
}

// The top bar: whether it scrolls, how many lines its buttons take, and the
// free width between the brand and the buttons.
function topBarFit() {
  const bar = document.querySelector('.topbar-actions');
  const tops = [...bar.children].map((el) => Math.round(el.getBoundingClientRect().top));
  return {
    scrolls: bar.scrollWidth > bar.clientWidth,
    widths: [bar.scrollWidth, bar.clientWidth],
    lines: new Set(tops).size,
    spare: Math.round(bar.getBoundingClientRect().left - document.querySelector('.brand').getBoundingClientRect().right),
  };
}

// The open dialog's buttons and box against the viewport.
function dialogFit() {
  const modal = document.querySelector('.modal-bg.open .modal');
  const box = modal.getBoundingClientRect();
  const buttons = [...modal.querySelectorAll('.modal-actions .btn')].map((b) => {
    const r = b.getBoundingClientRect();
    return { label: b.textContent, inside: r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth };
  });
  return { buttons, dialogScrolls: modal.scrollHeight > modal.clientHeight + 1, boxInside: box.bottom <= innerHeight };
}

test('every view and dialog at 820 x 520 and at 1920 x 1080', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const many = [];
  for (let i = 1; i <= 40; i++) {
    many.push({
      name: `Very long product name number ${i} for the shelf`,
      sku: `SKU-${1000 + i}`,
      category: `Category ${i % 4}`,
      quantity: i % 3 === 0 ? 0 : 123456 + i,
      unit_cost: 98765.43,
      unit_price: 123456.78,
      low_stock: 5,
    });
  }
  many.push({ name: 'Stainless steel hex bolt M8x40', sku: 'HB-840', category: 'Category 1', quantity: 12 });
  const ids = await page.seed(many);
  // Six counted lines, the 30-character name among them.
  for (const id of [ids[40], ...ids.slice(0, 5)]) await app.ok('set_count', { id, counted: 1 });
  await page.reload();

  for (const [width, height] of [[820, 520], [1920, 1080]]) {
    await t.test(`${width} x ${height}`, async () => {
      await page.resize(width, height);
      // Ten buttons and the open count's mark on one line.
      await waitFor(async () => (await page.text('#countMark')) === '6 lines', { what: 'the count mark' });
      const bar = await app.script(topBarFit);
      assert.equal(bar.scrolls, false, `the top bar scrolls: ${JSON.stringify(bar)}`);
      assert.equal(bar.lines, 1, 'the top bar takes one line');
      assert.ok(bar.spare >= 0, `${bar.spare} px left in the top bar`);

      const views = [
        ['the editor', () => page.redrawn(() => page.clickRow('Very long product name number 1 '))],
        ['the report', () => page.press('Reports')],
        ['the movements', () => page.press('Movements')],
      ];
      for (const [name, show] of views) {
        await show();
        assert.deepEqual(await app.script(sidewaysScrollers), [], `${name} scrolls sideways`);
        assert.deepEqual(await app.script(brokenFigures), [], `${name} breaks figures`);
      }
      // The count: at least five lines in view, a 30-character name in full,
      // and no name far from its figures on a wide screen.
      await page.press('Count');
      await waitFor(() => page.exists('#countLines .count-row'), { what: 'the counted lines' });
      assert.deepEqual(await app.script(sidewaysScrollers), [], 'the count scrolls sideways');
      const count = await app.script(() => {
        const box = document.getElementById('countLines').getBoundingClientRect();
        const rows = [...document.querySelectorAll('#countLines .count-row')];
        const inView = rows.filter((r) => {
          const b = r.getBoundingClientRect();
          return b.top >= box.top - 1 && b.bottom <= box.bottom + 1;
        }).length;
        const bolt = rows.find((r) => r.textContent.includes('Stainless steel hex bolt M8x40'));
        const name = bolt.querySelector('.count-row__name');
        const field = bolt.querySelector('input').getBoundingClientRect();
        return {
          inView,
          nameInFull: name.scrollWidth <= name.clientWidth,
          nameToCount: Math.round(field.left - name.getBoundingClientRect().left),
        };
      });
      assert.ok(count.inView >= 5, `${count.inView} count lines in view`);
      assert.equal(count.nameInFull, true, 'a 30-character name is shown in full');
      assert.ok(count.nameToCount <= 800, `the counted field is ${count.nameToCount} px from the name`);
      assert.deepEqual(await app.script(brokenFigures), [], 'the count breaks figures');
      const cutHeads = await app.script(() =>
        [...document.querySelectorAll('#countView .count-row--head > span')]
          .filter((el) => el.scrollWidth > el.clientWidth + 1)
          .map((el) => el.textContent),
      );
      assert.deepEqual(cutHeads, [], 'column heads wider than their columns');

      for (const [button, id] of [['Receive', 'receiveModal'], ['Business', 'bizModal'], ['Backups', 'backupsModal']]) {
        await page.press(button);
        const fit = await app.script(dialogFit);
        const least = id === 'backupsModal' ? 1 : 2;
        assert.ok(fit.buttons.length >= least && fit.buttons.every((b) => b.inside), `${id}: ${JSON.stringify(fit)}`);
        assert.equal(fit.dialogScrolls, false, `${id} fits without scrolling itself`);
        assert.deepEqual(await app.script(sidewaysScrollers), [], `${id} scrolls sideways`);
        if (id === 'receiveModal') {
          // The list scrolls inside the dialog and its scroll bar keeps clear of the Cost fields.
          const gap = await app.script(() => {
            const list = document.getElementById('recvList');
            const cost = list.querySelector('input[placeholder="Cost"]');
            return {
              scrolls: list.scrollHeight > list.clientHeight,
              clear: list.getBoundingClientRect().right - cost.getBoundingClientRect().right,
            };
          });
          assert.equal(gap.scrolls, true);
          assert.ok(gap.clear >= 12, `the Cost field ends ${gap.clear} px from the list's edge`);
        }
        await page.press(id === 'backupsModal' ? 'Close' : 'Cancel', id);
      }
    });
  }

  // Between the two, the window the program opens at (1200 px) and either
  // side of where the brand's name comes back: the top bar never scrolls
  // its buttons out of reach.
  await t.test('the top bar at the widths in between', async () => {
    for (const width of [961, 1200, 1279, 1280, 1400]) {
      await app.webdriver.manage().window().setRect({ width, height: 700 });
      await waitFor(async () => (await app.script(() => innerWidth)) === width, { what: `the window at ${width} px` });
      await app.asyncScript((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
      const bar = await app.script(topBarFit);
      assert.deepEqual([width, bar.scrolls, bar.lines], [width, false, 1], JSON.stringify(bar));
      assert.ok(bar.spare >= 0, `${bar.spare} px left in the top bar at ${width} px`);
    }
  });
});
