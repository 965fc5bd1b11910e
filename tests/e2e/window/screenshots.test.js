'use strict';
// Pictures of the real window for the software centre and the README: a
// believable shop in a window of 1280 x 720, the 16:9 size software centres
// ask for. They go to artifacts/screenshots/; data/screenshots/ holds the
// ones chosen from a run (see the README).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { By } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

const WIDTH = 1280;
const HEIGHT = 720;

const SHOP = { name: 'Harbour Lane Hardware', email: 'orders@harbourlane.example', currency: 'GBP' };

// name, sku, category, quantity, low_stock, unit_cost, unit_price, supplier
const PRODUCTS = [
  ['Claw hammer 16 oz', 'HT-1001', 'Hand tools', 14, 5, 8.4, 15.99, 'Forge & Sons'],
  ['Cordless drill 18 V', 'PT-2040', 'Power tools', 0, 4, 62, 109, 'Voltline'],
  ['Exterior wood stain 2.5 L', 'PA-4210', 'Paint', 2, 4, 18.5, 32, 'Brushworks'],
  ['Garden hose 15 m', 'GD-5001', 'Garden', 9, 3, 14, 24.99, 'GreenReel'],
  ['LED work light', 'PT-2100', 'Power tools', 5, 2, 21, 39, 'Voltline'],
  ['Masking tape 25 mm', 'PA-4101', 'Paint', 38, 12, 1.05, 2.49, 'Brushworks'],
  ['Paint roller set', 'PA-4150', 'Paint', 7, 5, 5.6, 11.99, 'Brushworks'],
  ['Pruning shears', 'GD-5030', 'Garden', 11, 4, 7.8, 14.5, 'GreenReel'],
  ['Safety glasses', 'SF-6001', 'Safety', 25, 10, 2.3, 5.99, 'ClearGuard'],
  ['Spirit level 60 cm', 'HT-1050', 'Hand tools', 6, 3, 9.9, 18.5, 'Forge & Sons'],
  ['Tape measure 5 m', 'HT-1020', 'Hand tools', 17, 6, 4.2, 8.99, 'Forge & Sons'],
  ['Wall plugs 6 mm, bag of 100', 'FX-3020', 'Fixings', 0, 10, 1.2, 2.99, 'Fastfix'],
  ['Wood screws 4 × 40 mm, box of 200', 'FX-3012', 'Fixings', 46, 20, 3.1, 6.49, 'Fastfix'],
  ['Work gloves, large', 'SF-6012', 'Safety', 4, 8, 3.4, 7.99, 'ClearGuard'],
].map(([name, sku, category, quantity, low_stock, unit_cost, unit_price, supplier]) => ({
  name, sku, category, quantity, low_stock, unit_cost, unit_price, supplier,
}));

// Width and height from a PNG file's header.
function pngSize(file) {
  const header = fs.readFileSync(file).subarray(0, 24);
  assert.equal(header.toString('latin1', 12, 16), 'IHDR', `${file} is not a PNG`);
  return [header.readUInt32BE(16), header.readUInt32BE(20)];
}

function receiveField(page, name, placeholder) {
  return page.driver.findElement(
    By.xpath(
      `//div[@id="recvList"]//div[contains(@class,"recv-row")]` +
        `[.//div[@class="recv-row__name" and text()="${name}"]]//input[@placeholder="${placeholder}"]`,
    ),
  );
}

test('screenshots of a shop at 1280 x 720', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);

  await app.webdriver.manage().window().setRect({ width: WIDTH, height: HEIGHT });
  await waitFor(
    () => app.script((w, h) => window.innerWidth === w && window.innerHeight === h, WIDTH, HEIGHT),
    { what: `a ${WIDTH} x ${HEIGHT} window` },
  );

  await app.ok('save_business', { business: SHOP });
  const ids = await page.seed(PRODUCTS);
  const drill = ids[PRODUCTS.findIndex((p) => p.name.startsWith('Cordless drill'))];
  await app.ok('receive_stock', { lines: [{ id: drill, qty: 6, cost: 62 }], reference: 'Voltline order 1184' });
  await app.ok('adjust_stock', { id: drill, change: -1, reason: 'Sold' });
  await app.ok('adjust_stock', { id: drill, change: -1, reason: 'Sold, with a spare battery' });
  await app.ok('adjust_stock', { id: drill, change: -1, reason: 'Returned to Voltline: cracked case' });
  await page.reload();

  const shoot = async (name) => {
    const file = await page.screenshot(`screenshots/${name}`);
    assert.deepEqual(pngSize(file), [WIDTH, HEIGHT], `${name}.png`);
  };

  await t.test('a product open with its latest movements', async () => {
    await page.redrawn(() => page.clickRow('Cordless drill 18 V'));
    assert.equal(await page.value('fName'), 'Cordless drill 18 V');
    assert.equal((await page.movements()).length, 4);
    // Down to the movements, which a 720 px window shows only scrolled.
    await app.script(() => document.getElementById('logBox').scrollIntoView({ block: 'end' }));
    await shoot('products');
  });

  await t.test('the report', async () => {
    await page.redrawn(() => page.press('Reports'));
    const headings = await app.script(() =>
      [...document.querySelectorAll('#mainArea .form-card h2')].map((h) => h.textContent),
    );
    assert.deepEqual(headings, ['Value by category', 'Needs reordering (4)']);
    await shoot('report');
  });

  await t.test('a delivery being received', async () => {
    await page.press('Receive');
    await page.type('recvRef', 'Fastfix invoice 20931');
    await (await receiveField(page, 'Wall plugs 6 mm, bag of 100', 'Qty')).sendKeys('50');
    await (await receiveField(page, 'Wall plugs 6 mm, bag of 100', 'Cost')).sendKeys('1.15');
    await (await receiveField(page, 'Work gloves, large', 'Qty')).sendKeys('12');
    assert.equal(
      await app.script(() => document.getElementById('receiveModal').classList.contains('open')),
      true,
    );
    await shoot('receive');
  });
});
