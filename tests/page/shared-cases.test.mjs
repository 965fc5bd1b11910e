// The rules the page and the program's core must both keep, read from the
// case tables they share (tests/cases/; the core's tests read the same):
// how money is written, the currencies and their symbols, the SKU rule.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { SYM, money, num } from '../../page/rules/format.js';
import { skuKey } from '../../page/rules/item-fields.js';

const here = dirname(fileURLToPath(import.meta.url));
const read = (path) => readFileSync(join(here, path), 'utf8');

// Rows of a tab-separated table, its # lines left out.
const rows = (path) =>
  read(path)
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split('\t'));

test('money is written as the shared table says', () => {
  const cases = rows('../cases/money.tsv');
  assert.ok(cases.length >= 20);
  for (const [code, amount, text] of cases) assert.equal(money(Number(amount), code), text, `${code} ${amount}`);
});

test('money is written each region’s way as the shared table says', () => {
  const cases = rows('../cases/money-regions.tsv');
  assert.ok(cases.length >= 100);
  for (const [language, code, amount, text] of cases) {
    assert.equal(money(Number(amount), code, language), text, `${language} ${code} ${amount}`);
  }
  // English is the program's own form, the one money.tsv holds.
  for (const [code, amount, text] of rows('../cases/money.tsv')) assert.equal(money(Number(amount), code, 'en'), text);
});

// Beside CLDR's own forms as node's Intl writes them, for the currency
// each region's shops mostly keep (whose symbol is the program's too).
test('each region writes money and figures as CLDR does', () => {
  const regions = [
    ['de', 'de-DE', 'EUR'],
    ['fr', 'fr-FR', 'EUR'],
    ['es', 'es-ES', 'EUR'],
    ['it', 'it-IT', 'EUR'],
    ['nl', 'nl-NL', 'EUR'],
    ['pt-BR', 'pt-BR', 'BRL'],
  ];
  for (const [language, locale, code] of regions) {
    const cldrMoney = new Intl.NumberFormat(locale, { style: 'currency', currency: code });
    const cldrFigure = new Intl.NumberFormat(locale, { maximumFractionDigits: 2 });
    for (const v of [0, 2.5, -4.5, 999.5, 1234.5, -1234.5, 12345.678, 1234567.891]) {
      assert.equal(money(v, code, language), cldrMoney.format(v), `${language} ${v}`);
      assert.equal(num(v, language), cldrFigure.format(v), `${language} ${v}`);
    }
  }
  assert.equal(num(1234.5, 'en'), new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 }).format(1234.5));
});

test("the page's currencies and the Business dialog's choices are the shared table", () => {
  const table = rows('../cases/currencies.tsv');
  assert.deepEqual(Object.entries(SYM), table);
  const html = read('../../page/index.html');
  const select = html.slice(html.indexOf('<select id="bizCurrency"'), html.indexOf('</select>', html.indexOf('<select id="bizCurrency"')));
  const options = [...select.matchAll(/<option value="([^"]+)">([^<]+)<\/option>/g)].map((m) => [m[1], m[2]]);
  assert.deepEqual(
    options,
    table.map(([code, symbol]) => [code, `${code} ${symbol}`]),
  );
});

test('SKU keys are as the shared table says', () => {
  const { cases } = JSON.parse(read('../cases/sku-keys.json'));
  assert.ok(cases.length >= 10);
  for (const [sku, key] of cases) assert.equal(skuKey(sku), key, JSON.stringify(sku));
});
