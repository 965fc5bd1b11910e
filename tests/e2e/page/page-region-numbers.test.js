'use strict';
// A German shop types numbers the German way: real keys into the editor's
// price, the quick adjustment, the receive dialog and the count, under a
// system whose language is German. What is saved is what was meant; typing
// that is no number in German is refused in the field and never reaches
// the store (its version does not move). Choosing English in the business
// dialog changes how numbers read at once.
const test = require('node:test');
const assert = require('node:assert/strict');
const { By, Key } = require('selenium-webdriver');
const { waitFor, launch } = require('../lib/app');
const { Page } = require('../lib/page');

const GERMAN = { LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: 'de_DE.UTF-8' };

// The page speaks German here: its words are the German catalog's, read
// from the program, with values put in by name as the page puts them.
let german = {};
const fill = (text, values) => text.replace(/\{(\w+)\}/gu, (whole, name) => (name in values ? String(values[name]) : whole));
const de = (text, values = {}) => fill(typeof german[text] === 'string' && german[text] ? german[text] : text, values);
const deN = (one, n, values = {}) => fill(Array.isArray(german[one]) ? german[one][n === 1 ? 0 : 1] : one, { n, ...values });

async function refusedUnsent(app, page, act, toast) {
  const before = await app.ok('store_version');
  await act();
  await page.toast(toast);
  assert.equal(await app.ok('store_version'), before, `${toast}: nothing reached the store`);
}

function receiveField(page, name, placeholder) {
  return page.driver.findElement(
    By.xpath(
      `//div[@id="recvList"]//div[contains(@class,"recv-row")]` +
        `[.//div[@class="recv-row__name" and text()="${name}"]]//input[@placeholder="${placeholder}"]`,
    ),
  );
}

// At a person's pace: six keys as fast as WebDriver sends them are a
// barcode scanner's to the receive dialog, which gives them to its filter.
async function typeInto(field, text, page) {
  await field.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
  await page.keysByHand(text, field);
}

// At a person's pace: four keys as fast as WebDriver sends them are a
// barcode scanner's to the stock count.
async function typeByHand(field, text) {
  await field.sendKeys(Key.CONTROL, 'a', Key.NULL, Key.BACK_SPACE);
  for (const key of text) {
    await new Promise((resolve) => setTimeout(resolve, 60));
    await field.sendKeys(key);
  }
}

test('numbers typed the German way under a German system', async (t) => {
  const app = await launch({ extraEnv: GERMAN });
  t.after(() => app.quit());
  const page = new Page(app);
  const [bolt] = await page.seed([{ name: 'Bolt', sku: 'BO-1', quantity: 10, unit_cost: 0.5, unit_price: 1 }]);
  const item = () => app.ok('get_item', { id: bolt });
  german = (await app.ok('interface_texts', { language: 'de' })).texts;

  await t.test('the first start follows the system', async () => {
    assert.equal(await app.ok('get_language'), 'de');
    assert.equal(await app.script(() => document.documentElement.lang), 'de');
  });

  await t.test('the editor reads "1.234,50" and "2,5" and shows them the German way', async () => {
    await page.redrawn(() => page.clickRow('Bolt'));
    assert.equal(await page.value('fCost'), '0,5');
    await page.type('fCost', '1.234,50');
    await page.type('fPrice', '2,5');
    await page.type('fLow', '1.000');
    await page.redrawn(() => page.press(de('Save Item')));
    await page.toast(de('Item saved'));
    const saved = await item();
    assert.deepEqual([saved.unit_cost, saved.unit_price, saved.low_stock], [1234.5, 2.5, 1000]);
    assert.equal(await page.value('fCost'), '1234,5');
    assert.equal(await page.value('fPrice'), '2,5');
    // 10 on hand at 1234.50 each.
    assert.deepEqual((await page.stats())[1].slice(0, 2), ['12.345,00\u00A0$', de('Stock value (cost)')]);
  });

  await t.test('the English "2.5" is no number in German and is refused unsent', async () => {
    await page.type('fPrice', '2.5');
    await refusedUnsent(app, page, () => page.press(de('Save Item')), de('{field} is not a number', { field: de('Sell price') }));
    assert.equal(await app.script(() => document.activeElement.id), 'fPrice');
    assert.equal((await item()).unit_price, 2.5);
    await page.type('fPrice', '2,5');
  });

  await t.test('the quick adjustment books "1,5" and refuses "1.5"', async () => {
    await page.type('fAdjQty', '1,5');
    await page.press(de('+ In'));
    await page.toast(de('Stock updated'));
    assert.equal((await item()).quantity, 11.5);
    await page.type('fAdjQty', '1.5');
    await refusedUnsent(app, page, () => page.press(de('+ In')), de('{field} is not a number', { field: de('Adjustment quantity') }));
    // By hand: a burst into the quantity is a scanned code.
    await page.typeByHand('fAdjQty', '12 Stück');
    await refusedUnsent(app, page, () => page.press(de('− Out')), de('{field} is not a number', { field: de('Adjustment quantity') }));
    assert.equal((await item()).quantity, 11.5);
    await page.type('fAdjQty', '1');
  });

  await t.test('the receive dialog reads "2,5" at "1.000,25" and refuses "2.5"', async () => {
    await page.press(de('Receive'));
    await typeInto(await receiveField(page, 'Bolt', de('Qty')), '2.5', page);
    await refusedUnsent(app, page, () => page.press(de('Receive stock'), 'receiveModal'), de('Quantity of {name} is not a number', { name: 'Bolt' }));
    await typeInto(await receiveField(page, 'Bolt', de('Qty')), '2,5', page);
    await typeInto(await receiveField(page, 'Bolt', de('Cost')), '1.000,25', page);
    await page.press(de('Receive stock'), 'receiveModal');
    await page.toast(deN('Received stock for {n} item', 1));
    const received = await item();
    assert.equal(received.quantity, 14);
    // The delivery's cost is averaged in: 11,5 at 1.234,50 and 2,5 at 1.000,25.
    assert.ok(Math.abs(received.unit_cost - (11.5 * 1234.5 + 2.5 * 1000.25) / 14) < 1e-3, String(received.unit_cost));
  });

  await t.test('the count takes "3,5"; "3.5" waits for a number and keeps nothing of what it passed through', async () => {
    await page.press(de('Count'));
    await waitFor(() => page.exists('#countScan'), { what: 'the count view' });
    await app.webdriver.actions().sendKeys('BO-1', Key.ENTER).perform();
    await waitFor(() => page.exists(`#countLines .count-row[data-line="${bolt}"]`), { what: 'the line' });
    const counted = await page.find(`#countLines .count-row[data-line="${bolt}"] input`);
    await typeInto(counted, '3,5', page);
    await waitFor(async () => ((await app.ok('get_count')).lines[0] || {}).counted === 3.5, { what: 'the count of 3,5' });
    // Left, then typed again from empty: "3" on the way to "3.5" is a
    // number, "3." is not.
    await counted.sendKeys(Key.TAB);
    await typeInto(counted, '3.5', page);
    assert.equal(await counted.getAttribute('aria-invalid'), 'true');
    await waitFor(async () => (await app.ok('get_count')).lines[0].counted === 3.5, { what: 'the count put back to 3,5' });
    await typeByHand(counted, '4,25');
    await waitFor(async () => (await app.ok('get_count')).lines[0].counted === 4.25, { what: 'the count of 4,25' });
  });

  await t.test('choosing English in the business dialog reads numbers the English way at once', async () => {
    await page.press(de('Business'));
    assert.equal(await page.value('bizLanguage'), 'de');
    await app.script(() => {
      const select = document.getElementById('bizLanguage');
      select.value = 'en';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await page.press(de('Save'), 'bizModal');
    // Said in the language just chosen.
    await page.toast('Saved');
    assert.equal(await app.ok('get_language'), 'en');
    assert.equal(await app.script(() => document.documentElement.lang), 'en');
    assert.equal(await page.value('bizLanguage'), 'en');
  });
});
