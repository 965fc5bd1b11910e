'use strict';
// The longest of the interface's languages (the one whose translations are
// longest in all) at the smallest window and at a large one: the top bar
// stays on one line, nothing scrolls sideways, and no button, tab, heading,
// label or column head is cut or broken across lines where it is not in
// English. Each view and dialog is drawn in English first and then in that
// language, and every such element is compared with itself.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const { launch, sleep, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

// Each visible labelled element (buttons, tabs, headings, labels, column
// heads, the top bar's pieces) by its place in the document, with whether
// its text is cut and on how many lines it lies.
function labelFit() {
  const place = (el) => {
    const steps = [];
    for (let e = el; e && e !== document.body; e = e.parentElement) {
      steps.push(e.id ? `#${e.id}` : `${e.tagName}:${[...e.parentElement.children].indexOf(e)}`);
      if (e.id) break;
    }
    return steps.reverse().join('>');
  };
  const fits = {};
  const css = 'button, .btn, .status-tab, h1, h2, h3, label, th, .modal-title, .topbar-actions > *';
  for (const el of document.querySelectorAll(css)) {
    if (el.closest('[translate="no"]') || el.getClientRects().length === 0) continue;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden') continue;
    const text = el.textContent.trim();
    if (!/\p{L}/u.test(text)) continue;
    const range = document.createRange();
    range.selectNodeContents(el);
    const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.bottom)));
    fits[place(el)] = {
      text,
      cut: el.scrollWidth > el.clientWidth + 1 && style.overflowX !== 'visible',
      lines: lines.size,
    };
  }
  return fits;
}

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

function topBarFit() {
  const bar = document.querySelector('.topbar-actions');
  const tops = [...bar.children].map((el) => Math.round(el.getBoundingClientRect().top));
  return {
    scrolls: bar.scrollWidth > bar.clientWidth,
    lines: new Set(tops).size,
    spare: Math.round(bar.getBoundingClientRect().left - document.querySelector('.brand').getBoundingClientRect().right),
  };
}

// Clicks the first visible element with that action, as the page's own
// click routing takes it (the narrow layout may lay the sidebar over parts
// of the page, which is not what this test looks at).
async function act(app, action, within = 'body') {
  const clicked = await app.script(
    (a, w) => {
      const el = [...document.querySelectorAll(`${w} [data-action="${a}"]`)].find((e) => e.getClientRects().length > 0);
      if (el) el.click();
      return Boolean(el);
    },
    action,
    within,
  );
  if (!clicked) throw new Error(`no visible [data-action="${action}"] in ${within}`);
}

async function settled(app) {
  await app.asyncScript((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  await sleep(100);
}

// The views and dialogs, each shown by what a person clicks.
const PLACES = [
  ['the list', []],
  ['an item', ['openFirstItem']],
  ['a new item', ['newItem']],
  ['the report', ['showReport']],
  ['the insights', ['showReport', 'showInsights']],
  ['the orders', ['showOrders']],
  ['a new order', ['showOrders', 'newOrder']],
  ['the count', ['showCount']],
  ['the movements', ['showJournal']],
  ['the receive dialog', ['openReceiveModal']],
  ['the business dialog', ['openBizModal']],
  ['the backups', ['openBackups']],
  ['the labels', ['openListLabels']],
];

// What each place looks like in the language now shown: the fit of every
// labelled element, what scrolls sideways, and the top bar.
async function survey(app, page) {
  const seen = {};
  for (const [name, actions] of PLACES) {
    for (const action of actions) {
      if (action === 'openFirstItem') await app.script(() => document.querySelector('#itemList .item').click());
      else await act(app, action);
    }
    await settled(app);
    seen[name] = { fits: await app.script(labelFit), sideways: await app.script(sidewaysScrollers) };
    await page.driver.actions().sendKeys(Key.ESCAPE).perform();
    await settled(app);
  }
  return { places: seen, bar: await app.script(topBarFit) };
}

async function showLanguage(app, page, language) {
  await app.ok('save_language', { language });
  await page.reload();
  await waitFor(async () => (await app.script(() => document.documentElement.lang)) === language, {
    what: `the page in ${language}`,
  });
  await settled(app);
}

test('the longest language fits as English does', async (t) => {
  const app = await launch();
  t.after(() => app.quit());
  const page = new Page(app);
  const items = [];
  for (let i = 1; i <= 12; i++) {
    items.push({
      name: `Schraube ${i}`,
      sku: `SR-${i}`,
      category: `Gruppe ${i % 3}`,
      quantity: i % 4 === 0 ? 0 : 1200 + i,
      low_stock: 5,
      unit_cost: 1234.5,
      unit_price: 2345.75,
      supplier: 'Wirtz',
    });
  }
  const ids = await page.seed(items);
  for (const id of ids.slice(0, 3)) await app.ok('set_count', { id, counted: 1 });

  // The language whose translations are longest in all.
  let longest = null;
  for (const language of ['de', 'fr', 'es', 'it', 'nl', 'pt-BR']) {
    const { texts } = await app.ok('interface_texts', { language });
    const length = Object.values(texts).reduce((sum, v) => sum + [].concat(v).join('').length, 0);
    if (!longest || length > longest.length) longest = { language, length };
  }

  for (const [width, height] of [[820, 520], [1920, 1080]]) {
    await t.test(`${longest.language} at ${width} x ${height}`, async () => {
      await page.resize(width, height);
      await showLanguage(app, page, 'en');
      const english = await survey(app, page);
      await showLanguage(app, page, longest.language);
      const other = await survey(app, page);

      assert.deepEqual(
        [other.bar.scrolls, other.bar.lines, other.bar.spare >= 0],
        [false, 1, true],
        `the top bar: ${JSON.stringify(other.bar)}`,
      );
      const worse = [];
      for (const [name, { fits, sideways }] of Object.entries(other.places)) {
        const before = english.places[name];
        for (const s of sideways) if (!before.sideways.includes(s)) worse.push(`${name}: ${s} scrolls sideways`);
        for (const [where, fit] of Object.entries(fits)) {
          const was = before.fits[where];
          if (!was) continue;
          if (fit.cut && !was.cut) worse.push(`${name}: "${fit.text}" is cut ("${was.text}" is not)`);
          if (fit.lines > was.lines) worse.push(`${name}: "${fit.text}" takes ${fit.lines} lines ("${was.text}" ${was.lines})`);
        }
      }
      assert.deepEqual(worse, [], `${longest.language} at ${width} x ${height}`);
    });
  }

  // Which language is widest in the top bar is not the longest in all: every
  // one's top bar, the count's mark in it, on one line at the smallest window.
  await t.test('the top bar of each language at 820 x 520', async () => {
    await page.resize(820, 520);
    const wrong = [];
    for (const language of ['en', 'de', 'fr', 'es', 'it', 'nl', 'pt-BR']) {
      await showLanguage(app, page, language);
      await waitFor(async () => (await page.text('#countMark')) !== '', { what: 'the count mark' });
      const bar = await app.script(topBarFit);
      if (bar.scrolls || bar.lines !== 1 || bar.spare < 0) wrong.push(`${language}: ${JSON.stringify(bar)}`);
    }
    assert.deepEqual(wrong, []);
  });
});
