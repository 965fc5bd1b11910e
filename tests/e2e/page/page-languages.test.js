'use strict';
// The whole page in each of the interface's languages: every view and
// dialog a shop owner opens is walked, and every text a person sees or hears
// there (text on screen, placeholders, tooltips, accessible names, the
// choices of a list) is held against the English of the catalog. A word of
// the program's English that the language's own translations never use is
// English left on screen, whether its text was never marked for translation
// or its translation did not arrive. Names, SKUs and numbers the test typed
// itself, and what is marked translate="no", do not count.
//
// The language is chosen the way a shop owner does, in the Business dialog,
// and the page is not reloaded: a change shows at once.
const test = require('node:test');
const assert = require('node:assert/strict');
const { By, Key } = require('selenium-webdriver');
const { launch, sleep, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

const LANGUAGES = ['de', 'fr', 'es', 'it', 'nl', 'pt-BR'];

// What the test itself puts on screen: these never count as English.
const ITEMS = [
  { name: 'Bolzen', sku: 'BZ-1', category: 'Eisen', quantity: 40, low_stock: 5, unit_cost: 0.25, unit_price: 0.6, supplier: 'Wirtz' },
  { name: 'Kerze', sku: 'KZ-2', category: 'Wachs', quantity: 0, low_stock: 2, unit_cost: 1.5, unit_price: 3, supplier: 'Wirtz' },
  { name: 'Seife', sku: 'SF-3', category: 'Wachs', quantity: 1, low_stock: 4, unit_cost: 2, unit_price: 4.5 },
];
const OWN_WORDS = new Set(['corvantis', 'inventory', 'wirtz', 'bolzen', 'kerze', 'seife', 'eisen', 'wachs', 'csv', 'pdf', 'sku']);

// Every text shown in the page right now: text nodes of visible elements,
// the placeholder, title, aria-label and alt of visible elements, and the
// options of visible lists; nothing inside translate="no".
function shownTexts() {
  const seen = [];
  const off = (el) => !el || el.closest('[translate="no"]') || el.closest('script,style,template');
  const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    const text = node.nodeValue.trim();
    if (text && !off(el) && el.tagName !== 'OPTION' && visible(el)) seen.push(text);
  }
  for (const el of document.querySelectorAll('[placeholder],[title],[aria-label],[alt]')) {
    if (off(el) || !visible(el)) continue;
    for (const name of ['placeholder', 'title', 'aria-label', 'alt']) {
      const value = el.getAttribute(name);
      if (value && value.trim()) seen.push(value.trim());
    }
  }
  for (const select of document.querySelectorAll('select')) {
    if (off(select) || !visible(select)) continue;
    for (const option of select.options) if (!off(option) && option.text.trim()) seen.push(option.text.trim());
  }
  return seen;
}

const wordsOf = (text) => text.toLowerCase().split(/[^\p{L}]+/u).filter((w) => w.length >= 3);

// The English words of the catalog, and the words each language's own
// translations use (a word both languages share, as "Import" in German, is
// not English left behind).
function vocabulary(texts) {
  const english = new Set();
  const own = new Set();
  for (const [key, value] of Object.entries(texts)) {
    for (const part of key.split('\u0004')) for (const w of wordsOf(part)) english.add(w);
    for (const form of [].concat(value)) for (const w of wordsOf(String(form))) own.add(w);
  }
  return { english, own };
}

async function act(page, action, within = 'body') {
  const buttons = await page.driver.findElements(By.css(`${within} [data-action="${action}"]`));
  for (const b of buttons) {
    if (await b.isDisplayed()) {
      await b.click();
      return;
    }
  }
  throw new Error(`no visible [data-action="${action}"] in ${within}`);
}

async function settled(app) {
  await app.asyncScript((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  await sleep(150);
}

test('every view and dialog speaks each language with no English left', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const ids = await page.seed(ITEMS);
  // A movement with a price and an order, so the journal, the insights and
  // the orders have rows to show.
  // A sale booked with the reason typed in German (a sale in any language).
  await app.ok('adjust_stock', { id: ids[0], change: -3, reason: 'Verkauf', price: 0.6 });

  for (const language of LANGUAGES) {
    await t.test(language, async () => {
      const { texts } = await app.ok('interface_texts', { language });
      const { english, own } = vocabulary(texts);
      const left = new Map();
      const look = async (where) => {
        await settled(app);
        for (const text of await app.script(shownTexts)) {
          const foreign = wordsOf(text).filter((w) => english.has(w) && !own.has(w) && !OWN_WORDS.has(w));
          if (foreign.length) left.set(`${where}: "${text}"`, foreign.join(' '));
        }
      };
      const escape = async () => {
        await page.driver.actions().sendKeys(Key.ESCAPE).perform();
        await settled(app);
      };

      // The shop owner changes the language in the Business dialog.
      await act(page, 'openBizModal');
      await page.driver.findElement(By.css(`#bizLanguage option[value="${language}"]`)).click();
      await act(page, 'saveBiz', '#bizModal');
      // The top bar's first button is translated when the catalog has come.
      await waitFor(
        async () =>
          (await app.script(() => document.querySelector('.topbar [data-action="showReport"]').textContent.trim())) ===
          texts.Reports,
        { what: `the page in ${language}` },
      );
      await settled(app);

      await look('the list');
      await page.redrawn(() => page.clickRow('Bolzen'));
      await look('an item');
      await act(page, 'newItem');
      await look('a new item');
      await act(page, 'showReport');
      await look('the report');
      await act(page, 'showInsights');
      await look('the insights');
      await act(page, 'showOrders');
      await look('the orders');
      await act(page, 'newOrder');
      await look('a new order');
      await act(page, 'showCount');
      await look('the count');
      await act(page, 'showJournal');
      await look('the movements');
      await act(page, 'openReceiveModal');
      await look('the receive dialog');
      await escape();
      await act(page, 'openBizModal');
      await look('the business dialog');
      await escape();
      await act(page, 'openBackups');
      await look('the backups');
      await escape();
      await act(page, 'openListLabels');
      await look('the labels');
      await escape();

      assert.deepEqual(
        [...left].map(([where, words]) => `${where} (${words})`),
        [],
        `English left in ${language}`,
      );
    });
  }
});
