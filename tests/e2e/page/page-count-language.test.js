'use strict';
// The open count follows a change of language made in the business dialog:
// its frame is drawn again in the new language at once, keeping the lines
// counted, the reference typed and the unknown codes still offered.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

// The count's words in German, as the program's catalog gives them, with
// values put in by name as the page puts them.
let german = {};
const de = (text, values = {}) =>
  String(german[text] || text).replace(/\{(\w+)\}/gu, (whole, name) => (name in values ? String(values[name]) : whole));

test('the count is drawn in the language chosen while it is open', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Apple', sku: 'AP-1', quantity: 4 },
    { name: 'Bolt', sku: 'BO-6', quantity: 20 },
  ]);
  await page.press('Count');
  await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
  const scanField = () => page.find('#countScan');
  await (await scanField()).sendKeys('AP-1', Key.ENTER);
  await (await scanField()).sendKeys('NOPE-9', Key.ENTER);
  await waitFor(() => page.exists('#countUnknown .count-unknown__row'), { what: 'the unknown code offered' });
  await page.typeByHand('countRef', 'Shelf A');
  assert.equal(await page.text('#countView .report-title'), 'Stock count');

  german = (await app.ok('interface_texts', { language: 'de' })).texts;
  await page.press('Business');
  await app.script(() => {
    const select = document.getElementById('bizLanguage');
    select.value = 'de';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await page.press('Save', 'bizModal');
  // Said in the language just chosen.
  await page.toast(de('Saved'));

  await waitFor(async () => (await page.text('#countView .report-title')) === de('Stock count'), { what: 'the frame in German' });
  const drawn = await app.script(() => ({
    heading: document.querySelector('#countView .form-card h2').textContent,
    placeholder: document.getElementById('countScan').placeholder,
    reference: document.getElementById('countRef').value,
    unknown: [...document.querySelectorAll('#countUnknown .count-unknown__row')].map((row) => [
      row.dataset.code,
      row.querySelector('.count-unknown__code').textContent,
    ]),
    lines: document.getElementById('countLinesTitle').textContent,
    card: document.querySelector('#countTotals .stat__l').textContent,
  }));
  assert.deepEqual(
    drawn,
    {
      heading: de('Scan'),
      placeholder: de('Scan a barcode or type a SKU, then Enter'),
      reference: 'Shelf A',
      unknown: [['NOPE-9', de('No item with code {code}', { code: 'NOPE-9' })]],
      lines: de('Counted ({n})', { n: 1 }),
      card: de('Lines counted'),
    },
  );
  assert.notEqual(de('Stock count'), 'Stock count', 'the catalog has the German words');
  assert.equal((await app.ok('get_count')).lines.length, 1, 'the line counted is kept');
});

// A counted text's German form for n, as tn() picks it (German: one form
// for 1, the other for the rest).
const dn = (one, other, n) => {
  const forms = german[one];
  const form = Array.isArray(forms) ? forms[n === 1 ? 0 : 1] : n === 1 ? one : other;
  return de(form, { n });
};

test('the top bar\'s count mark follows a change of language made while another view is shown', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  await page.seed([
    { name: 'Apple', sku: 'AP-1', quantity: 4 },
    { name: 'Bolt', sku: 'BO-6', quantity: 20 },
  ]);
  german = (await app.ok('interface_texts', { language: 'de' })).texts;
  const mark = () =>
    app.script(() => {
      const el = document.getElementById('countMark');
      return el.offsetParent === null ? null : { text: el.textContent, title: el.title };
    });
  await page.press('Count');
  await waitFor(() => page.exists('#countLines .count-empty'), { what: 'the count view' });
  await page.find('#countScan').sendKeys('AP-1', Key.ENTER);
  await page.find('#countScan').sendKeys('BO-6', Key.ENTER);
  await waitFor(async () => (await mark())?.text === '2 lines', { what: 'the mark in English' });
  await page.press('Reports');
  await waitFor(() => page.exists('.report-title'), { what: 'the report' });

  const choose = async (language, saved) => {
    await app.script(() => document.querySelector('[data-action="openBizModal"]').click());
    await app.script((value) => {
      const select = document.getElementById('bizLanguage');
      select.value = value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }, language);
    await app.script(() => document.querySelector('#bizModal [data-action="saveBiz"]').click());
    await page.toast(saved);
  };

  await choose('de', de('Saved'));
  const inGerman = {
    text: dn('{n} line', '{n} lines', 2),
    title: dn('A count is open: {n} line counted', 'A count is open: {n} lines counted', 2),
  };
  assert.notEqual(inGerman.text, '2 lines', 'the catalog has the German words');
  assert.deepEqual(await mark(), inGerman, 'the mark is in German while the report is shown');
  assert.equal(await app.script(() => document.getElementById('countView')), null, 'the count is not shown');

  await choose('en', 'Saved');
  assert.deepEqual(await mark(), { text: '2 lines', title: 'A count is open: 2 lines counted' });
  assert.equal((await app.ok('get_count')).lines.length, 2, 'the lines counted are kept');
});
