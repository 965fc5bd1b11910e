'use strict';
// After a count is applied its differences stay as a report in the count
// view: printed through the GTK print dialog, saved as CSV through the GTK
// save dialog, out of sight while the next count is open, closed at will.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Key } = require('selenium-webdriver');
const { launch, sleep, visibleWindows, waitFor, waitForNewWindow, xdotool } = require('../lib/app');
const { Page } = require('../lib/page');

const keys = (app, ...sequence) => app.webdriver.actions().sendKeys(...sequence).perform();

// The report's rows as shown: name, SKU, expected, counted, difference, value.
const reportRows = (app) =>
  app.script(() =>
    [...document.querySelectorAll('#countReportLines .count-row')].map((row) => [
      row.querySelector('.count-row__name').textContent,
      row.querySelector('.count-row__meta').textContent,
      ...[...row.querySelectorAll('.count-row__num, .count-row__value')].map((c) => c.textContent),
    ]),
  );

test('the differences of an applied count stay as a report to print and save', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Bolt', sku: 'BO-6', quantity: 10, unit_cost: 0.5 },
    { name: 'Café mug', sku: 'CM-1', quantity: 2, unit_cost: 4 },
    { name: 'Nut', sku: 'NU-1', quantity: 5, unit_cost: 0.1 },
  ]);
  const outDir = fs.mkdtempSync(path.join(app.home.root, 'reports-'));

  await t.test('counting by keys, then Apply leaves the differences as a report', async () => {
    await page.press('Count');
    await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
    const scan = await page.find('#countScan');
    // Bolt: scanned, then its count typed on the line (Down, the number, Enter).
    await scan.sendKeys('BO-6', Key.ENTER);
    await waitFor(() => page.exists('#countLines .count-row'), { what: 'the counted line' });
    await keys(app, Key.ARROW_DOWN, '7', Key.ENTER);
    // A person's pause: keys right behind the Enter, as fast as WebDriver
    // sends them, would make one scanner's burst with the 7 and its Enter.
    await sleep(100);
    for (let i = 0; i < 3; i++) await scan.sendKeys('cm-1', Key.ENTER);
    await scan.sendKeys('NU-1', Key.ENTER);
    await keys(app, Key.ARROW_DOWN, '5', Key.ENTER);
    await sleep(100);
    await waitFor(async () => (await app.ok('get_count')).lines.map((l) => l.counted).join() === '7,3,5', {
      what: 'the counts stored',
    });
    await page.typeByHand('countRef', 'Shelf A');
    assert.equal(await page.exists('#countReport .count-report'), false, 'no report before an apply');

    const applying = page.press('Apply count');
    await page.dialog('Book 2 differences as stock movements?');
    await applying;
    await waitFor(() => page.exists('#countReport .count-report'), { what: 'the count report' });
    const title = await page.text('#countReportTitle');
    assert.match(title, /^Count applied .+ · Shelf A$/);
    assert.equal(
      await page.text('#countReport .count-started'),
      '2 lines with a difference · difference at cost $2.50',
    );
    assert.deepEqual(await reportRows(app), [
      ['Bolt', 'BO-6', '10', '7', '-3', '$-1.50'],
      ['Café mug', 'CM-1', '2', '3', '+1', '$4.00'],
    ]);
    assert.equal(await page.text('#countLinesTitle'), 'Counted (0)', 'the count itself is gone');
  });

  await t.test('Export CSV… saves the differences as CSV through the save dialog', async () => {
    const target = path.join(outDir, 'count-shelf-a');
    const before = await visibleWindows();
    await page.press('Export CSV…', 'countReport');
    await waitForNewWindow(before);
    await xdotool('key', 'ctrl+a');
    await xdotool('type', '--delay', '10', target);
    await xdotool('key', 'Return');
    await page.toast(`Saved: ${target}.csv`, 20000);
    assert.equal(
      fs.readFileSync(`${target}.csv`, 'utf8'),
      'Item,SKU,Expected,Counted,Difference,Value at cost\r\n' +
        'Bolt,BO-6,10,7,-3,-1.5\r\n' +
        'Café mug,CM-1,2,3,1,4\r\n',
    );
    assert.deepEqual(fs.readdirSync(outDir), ['count-shelf-a.csv'], 'nothing left beside it');
  });

  await t.test('Print… opens the print dialog with the report', async () => {
    const before = await visibleWindows();
    await page.press('Print…', 'countReport');
    await waitForNewWindow(before);
    await xdotool('key', 'Escape');
    await waitFor(async () => (await visibleWindows()).length === before.length, { what: 'the print dialog to close' });
    const toasts = await app.script(() => window.__toasts);
    assert.ok(!toasts.some((text) => text.startsWith('Could not')), JSON.stringify(toasts));
  });

  await t.test('a new count hides the report; discarding it shows the report again', async () => {
    await (await page.find('#countScan')).sendKeys('BO-6', Key.ENTER);
    await waitFor(async () => !(await page.exists('#countReport .count-report')), { what: 'the report hidden' });
    const discarding = page.press('Discard count');
    await page.dialog('Discard this count? Every counted line is dropped; no stock changes.');
    await discarding;
    await waitFor(() => page.exists('#countReport .count-report'), { what: 'the report again' });
  });

  await t.test('Close report puts it away', async () => {
    await page.press('Close report', 'countReport');
    assert.equal(await page.exists('#countReport .count-report'), false);
    assert.equal(await app.script(() => document.activeElement.id), 'countScan');
  });
});
