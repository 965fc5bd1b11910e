'use strict';
// Pictures of the real window for the software centre and the README: a
// believable shop with nine weeks of trading behind it, in a window of
// 1920 x 1080, the most common desktop size and the 16:9 software centres ask
// for. The history is booked day by day under a fixed clock (faketime)
// through corvantis-invoke before the window opens, so charts and lists show
// weeks, not one afternoon. They go to artifacts/screenshots/;
// data/screenshots/ holds the ones chosen from a run (see the README).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By } = require('selenium-webdriver');
const { launch, makeHome, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');
const { scanAsKeyboard } = require('../lib/x-keys');

const WIDTH = 1920;
const HEIGHT = 1080;
const WEEKS = 9;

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

// Sales a week, roughly: what sells fast and what sits.
const WEEKLY_SALES = {
  'HT-1001': 4, 'PT-2040': 2, 'PA-4210': 2, 'GD-5001': 2, 'PT-2100': 1, 'PA-4101': 9, 'PA-4150': 3,
  'GD-5030': 2, 'SF-6001': 6, 'HT-1050': 1, 'HT-1020': 3, 'FX-3020': 5, 'FX-3012': 8, 'SF-6012': 4,
};

// The makers' codes printed on the goods (EAN-13), and on the cases some of
// them come in (GTIN-14), with the pieces in a case.
const PIECE_CODES = {
  'HT-1001': '5031234100162', 'PT-2040': '4012345204063', 'PA-4210': '5060123421057',
  'GD-5001': '8712345500122', 'PT-2100': '4012345210033', 'PA-4101': '5060123410174',
  'PA-4150': '5060123415056', 'GD-5030': '8712345503024', 'SF-6001': '5012345678900',
  'HT-1050': '5031234105044', 'HT-1020': '5031234102074', 'FX-3020': '5021234302086',
  'FX-3012': '5021234301232', 'SF-6012': '5012345601274',
};
const CASES = {
  'PA-4101': { code: '15060123410171', pack: 24 },
  'SF-6001': { code: '15012345678907', pack: 12 },
  'FX-3020': { code: '15021234302083', pack: 24 },
  'FX-3012': { code: '15021234301239', pack: 12 },
  'SF-6012': { code: '15012345601271', pack: 12 },
};
// What the suppliers sell by the case, and the fewest pieces they take.
const BUYING = {
  'PA-4101': { order_pack: 24, min_order: 48 },
  'SF-6001': { order_pack: 12, min_order: 24 },
  'FX-3020': { order_pack: 24, min_order: 0 },
  'FX-3012': { order_pack: 12, min_order: 0 },
  'SF-6012': { order_pack: 12, min_order: 24 },
};
const barcodesOf = (sku) => [{ code: PIECE_CODES[sku], pack: 1 }, ...(CASES[sku] ? [CASES[sku]] : [])];

// A small seeded generator, so every run books the same history.
function random(seed) {
  let a = seed;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const day = (offset) => {
  const d = new Date();
  d.setUTCDate(d.getUTCDate() + offset);
  return d.toISOString().slice(0, 10);
};

// The shop's trading, in order: the products well stocked nine weeks ago,
// sales most days, every other Monday a delivery of what ran low, the odd
// breakage; no delivery in the last fortnight, so some shelves run low.
function history() {
  const next = random(1184);
  const opening = PRODUCTS.map((p) => ({ ...p, quantity: Math.max(p.low_stock * 3, 10) }));
  const held = new Map(opening.map((p) => [p.sku, p.quantity]));
  const dated = [];
  const book = (date, time, p, change, reason) => {
    if (held.get(p.sku) + change < 0) return;
    held.set(p.sku, held.get(p.sku) + change);
    dated.push([`${date} ${time}`, p.sku, change, reason]);
  };
  for (let offset = -WEEKS * 7; offset <= -1; offset++) {
    const date = day(offset);
    const weekday = new Date(`${date}T12:00:00Z`).getUTCDay();
    if (weekday === 0) continue;
    if (weekday === 1 && offset < -14 && (WEEKS * 7 + offset) % 14 < 7) {
      for (const p of PRODUCTS) {
        if (held.get(p.sku) <= p.low_stock * 1.5) {
          book(date, '08:40:00', p, p.low_stock * 3 - held.get(p.sku), `${p.supplier} delivery ${4000 + offset}`);
        }
      }
    }
    PRODUCTS.forEach((p, index) => {
      const sold = Math.floor(next() * (WEEKLY_SALES[p.sku] / 3) + next() * 0.8);
      if (sold > 0) book(date, `${10 + Math.floor(index / 2)}:${String(10 + sold * 7).padStart(2, '0')}:00`, p, -sold, 'Sold');
    });
    if (next() < 0.08) book(date, '17:45:00', PRODUCTS[Math.floor(next() * PRODUCTS.length)], -1, 'Damaged in the shop');
  }
  return { opening, dated };
}

// Runs calls through corvantis-invoke on home's data folder with the clock
// fixed at time; answers the replies, failing on any refused call.
function invokeAt(home, time, calls) {
  const tool = path.join(path.resolve(process.env.CORVANTIS_BUILD_DIR), 'tools', 'corvantis-invoke');
  const input = calls.map(([command, args]) => JSON.stringify({ command, args })).join('\n') + '\n';
  const out = execFileSync('faketime', ['-f', time, tool, home.dataDir], { input, encoding: 'utf8' });
  const replies = out.trim().split('\n').map((line) => JSON.parse(line));
  replies.forEach((reply, i) => assert.ok('ok' in reply, `${calls[i][0]} at ${time}: ${JSON.stringify(reply)}`));
  return replies.map((reply) => reply.ok);
}

function bookHistory(home) {
  const { opening, dated } = history();
  const start = `${day(-WEEKS * 7 - 1)} 09:00:00`;
  invokeAt(home, start, [['save_business', { business: SHOP }]]);
  const ids = new Map(
    invokeAt(home, start, opening.map((item) => ['save_item', { item: { ...item, ...BUYING[item.sku], barcodes: barcodesOf(item.sku) } }]))
      .map((id, i) => [opening[i].sku, id]),
  );
  for (const [time, sku, change, reason] of dated) {
    const id = ids.get(sku);
    const call = change > 0
      ? ['receive_stock', { lines: [{ id, qty: change, cost: opening.find((p) => p.sku === sku).unit_cost }], reference: reason }]
      : ['adjust_stock', { id, change, reason }];
    invokeAt(home, time, [call]);
  }
  return { ids, booked: dated.length };
}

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

test('screenshots of a shop at 1920 x 1080', async (t) => {
  const home = makeHome();
  const { booked } = bookHistory(home);
  const app = await launch({ home });
  t.after(() => app.quit());
  const page = new Page(app);

  await app.webdriver.manage().window().setRect({ width: WIDTH, height: HEIGHT });
  await waitFor(
    () => app.script((w, h) => window.innerWidth === w && window.innerHeight === h, WIDTH, HEIGHT),
    { what: `a ${WIDTH} x ${HEIGHT} window` },
  );
  await page.reload();
  const items = await app.ok('list_items');
  assert.equal(items.length, PRODUCTS.length);
  const journal = await app.ok('list_movements', { limit: 1 });
  assert.equal(journal.count, booked, 'every booked day is in the store');

  const shoot = async (name) => {
    // Each view from its top, as a user first sees it.
    await app.script(() => document.querySelectorAll('*').forEach((el) => { if (el.scrollTop) el.scrollTop = 0; }));
    const file = await page.screenshot(`screenshots/${name}`);
    assert.deepEqual(pngSize(file), [WIDTH, HEIGHT], `${name}.png`);
  };

  await t.test('a product open with its latest movements', async () => {
    await page.redrawn(() => page.clickRow('Safety glasses'));
    assert.equal(await page.value('fName'), 'Safety glasses');
    assert.ok((await page.movements()).length >= 5, 'weeks of movements under the editor');
    await shoot('products');
  });

  await t.test('the movements of the last weeks', async () => {
    await page.redrawn(() => page.press('Movements'));
    await shoot('movements');
  });

  await t.test('the report', async () => {
    await page.redrawn(() => page.press('Reports'));
    const headings = await app.script(() =>
      [...document.querySelectorAll('#mainArea .form-card h2')].map((h) => h.textContent),
    );
    const low = items.filter((it) => it.low_stock > 0 ? it.quantity <= it.low_stock : it.quantity <= 0).length;
    assert.deepEqual(headings, ['Value by category', `Needs reordering (${low})`]);
    await shoot('report');
  });

  await t.test('a delivery being received, a case scanned', async () => {
    await page.press('Receive');
    await page.type('recvRef', 'Brushworks invoice 20931');
    await (await receiveField(page, 'Exterior wood stain 2.5 L', 'Qty')).sendKeys('6');
    await page.keysByHand('17.90', await receiveField(page, 'Exterior wood stain 2.5 L', 'Cost'));
    // Two cases of masking tape through the scanner: 24 rolls each.
    await scanAsKeyboard(app, [CASES['PA-4101'].code, CASES['PA-4101'].code]);
    // The lines are drawn again as scans land, so the field is found afresh.
    const tape = async () => app.script((el) => el.value, await receiveField(page, 'Masking tape 25 mm', 'Qty'));
    await waitFor(async () => (await tape()) === '48', { what: 'two cases on the line' });
    assert.equal(await page.text('#recvScan'), '+24 Masking tape 25 mm');
    assert.equal(
      await app.script(() => document.getElementById('receiveModal').classList.contains('open')),
      true,
    );
    await shoot('receive');
  });
});
