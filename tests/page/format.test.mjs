// The page-wide number, money, status and text rules, run in node.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  SYM,
  esc,
  matchesSearch,
  money,
  num,
  numberOrZero,
  plain,
  readNumber,
  status,
  sym,
} from '../../page/rules/format.js';

test('money: every currency symbol, two decimals, minus after the symbol', () => {
  const cases = [
    ['USD', 12.5, '$12.50'],
    ['EUR', 7.5, '€7.50'],
    ['GBP', 0.1 + 0.2, '£0.30'],
    ['CAD', 1, 'C$1.00'],
    ['AUD', -4.5, 'A$-4.50'],
    ['NGN', 1234567.891, '₦1234567.89'],
    ['ZAR', 0, 'R0.00'],
    ['KES', 3.14159, 'KSh3.14'],
    ['GHS', 2.675, 'GH₵2.67'], // 2.675 is 2.67499999… in binary: the exact value rounds down
    ['XOF', 1.005, 'CFA1.00'], // likewise 1.00499999…
    ['INR', 0.125, '₹0.13'], // exactly representable: the tie goes away from zero
    ['MXN', -0.125, 'MX$-0.13'],
    ['BRL', 99.999, 'R$100.00'],
    ['JPY', 1500, '¥1500.00'],
    ['PHP', 1e21, '₱1e+21'],
    // A code that is not in the table is its own symbol; none at all is "$".
    ['CHF', 12.5, 'CHF12.50'],
    ['', 4, '$4.00'],
    [undefined, 4, '$4.00'],
    [null, 4, '$4.00'],
    // Missing, null and not-a-number values are 0.
    ['USD', undefined, '$0.00'],
    ['USD', null, '$0.00'],
    ['USD', 'abc', '$0.00'],
    ['USD', '2.5', '$2.50'],
  ];
  for (const [code, value, shown] of cases) {
    assert.equal(money(value, code), shown, `${code} ${value}`);
  }
  assert.equal(Object.keys(SYM).length, 15);
  assert.deepEqual(
    Object.keys(SYM),
    ['USD', 'EUR', 'GBP', 'CAD', 'AUD', 'NGN', 'ZAR', 'KES', 'GHS', 'XOF', 'INR', 'MXN', 'BRL', 'JPY', 'PHP'],
  );
  assert.equal(sym('toString'), 'toString', 'inherited object keys are no currency');
});

test('status at the boundaries', () => {
  const cases = [
    [{ quantity: 0, low_stock: 5 }, 'out'],
    [{ quantity: -2, low_stock: 0 }, 'out'],
    [{ quantity: 5, low_stock: 5 }, 'low'],
    [{ quantity: 5.01, low_stock: 5 }, 'ok'],
    [{ quantity: 0.01, low_stock: 5 }, 'low'],
    [{ quantity: 3, low_stock: 0 }, 'ok'],
    [{ quantity: 3, low_stock: -1 }, 'ok'],
    [{ quantity: 1 }, 'ok'],
    [{}, 'out'],
    [{ quantity: '4', low_stock: '4' }, 'low'],
  ];
  for (const [item, expected] of cases) assert.equal(status(item), expected, JSON.stringify(item));
});

test('esc replaces each markup character and nothing else', () => {
  const cases = [
    ['&', '&amp;'],
    ['<', '&lt;'],
    ['>', '&gt;'],
    ['"', '&quot;'],
    ["'", "'"],
    ['&lt;', '&amp;lt;'], // the ampersand goes first, so nothing is escaped twice or missed
    ['<img src=x onerror="alert(1)">', '&lt;img src=x onerror=&quot;alert(1)&quot;&gt;'],
    ['plain text · €', 'plain text · €'],
    [undefined, ''],
    [null, ''],
    [0, '0'],
    [false, 'false'],
  ];
  for (const [input, expected] of cases) assert.equal(esc(input), expected, String(input));
});

test('reading typed numbers', () => {
  // readNumber: blank is no number; numberOrZero: the item field rule.
  const cases = [
    ['', NaN, 0],
    ['   ', NaN, 0],
    [' 3 ', 3, 3],
    ['1e3', 1000, 1000],
    ['-0', -0, 0],
    ['abc', NaN, 0],
    ['4,20', NaN, 0],
    ['2.5', 2.5, 2.5],
    ['-3', -3, -3],
  ];
  for (const [text, read, orZero] of cases) {
    assert.ok(Object.is(readNumber(text), read), `readNumber(${JSON.stringify(text)})`);
    assert.ok(Object.is(numberOrZero(text), orZero), `numberOrZero(${JSON.stringify(text)})`);
  }
});

test('num rounds halves up to two places; plain is the shortest text', () => {
  // node's default locale here is English, like the window's.
  const numCases = [
    [1234.567, '1,234.57'],
    [2.5, '2.5'],
    [3, '3'],
    [-0.001, '0'],
    [1.005, '1'], // 100.49999… before rounding
    [0.125, '0.13'], // an exact half goes up…
    [-0.125, '-0.12'], // …toward positive infinity, also below zero
    ['abc', '0'],
    ['12', '12'],
  ];
  for (const [v, shown] of numCases) assert.equal(num(v), shown, String(v));
  const plainCases = [
    [12, '12'],
    [2.5, '2.5'],
    [0.1 + 0.2, '0.30000000000000004'],
    [undefined, '0'],
    [-0, '0'],
    [-2.5, '-2.5'],
  ];
  for (const [v, shown] of plainCases) assert.equal(plain(v), shown, String(v));
});

test('search matches name, SKU or category, never supplier or notes', () => {
  const items = [
    { name: 'Cable' },
    { name: 'x', sku: 'AB-7' },
    { name: 'y', category: 'Tabs' },
    { name: 'z', supplier: 'ab', notes: 'ab' },
    { name: 'Straße' },
  ];
  assert.deepEqual(
    items.filter((it) => matchesSearch(it, 'ab')).map((it) => it.name),
    ['Cable', 'x', 'y'],
  );
  assert.deepEqual(items.filter((it) => matchesSearch(it, 'ab ')), []);
  assert.ok(matchesSearch({ name: 'STRASSE' }, 'strasse'));
});

test("the reasons the program writes show in the interface's language, the user's as typed", async () => {
  const { reasonText } = await import('../../page/rules/format.js');
  const { inLanguage } = await import('./po-texts.mjs');
  const cases = [
    // [stored, English, German]
    ['Stock count', 'Stock count', 'Inventur'],
    ['Stock count · März', 'Stock count · März', 'Inventur · März'],
    ['Received · PO-0012 · Lieferschein 7', 'Received · PO-0012 · Lieferschein 7', 'Wareneingang · PO-0012 · Lieferschein 7'],
    ['Import · stock.csv', 'Import · stock.csv', 'Import · stock.csv'],
    ['Reversal of #41: Stock count', 'Reversal of #41: Stock count', 'Storno von #41: Inventur'],
    ['Undo: Received', 'Undo: Received', 'Rückgängig gemacht: Wareneingang'],
    ['Reversal of #7: Undo: Sale', 'Reversal of #7: Undo: Sale', 'Storno von #7: Rückgängig gemacht: Sale'],
    ['Received shipment', 'Received shipment', 'Received shipment'],
    ['Stock counting', 'Stock counting', 'Stock counting'],
  ];
  for (const [stored, english] of cases) assert.equal(reasonText(stored), english, stored);
  inLanguage('de', () => {
    for (const [stored, , german] of cases) assert.equal(reasonText(stored), german, stored);
  });
});

test('the journal finds the reasons the program writes by their words in the interface language', async () => {
  const { ownReasonWords, reasonText } = await import('../../page/rules/format.js');
  const { inLanguage, TRANSLATED } = await import('./po-texts.mjs');
  const cases = [
    // [language, typed, the stored words sent beside it]
    ['de', 'inventur', ['Stock count']],
    ['de', ' WARENEINGANG ', ['Received']],
    ['de', 'storno', ['Reversal of #']],
    ['de', 'rückgängig', ['Undo: ']],
    ['de', 'import', []],
    ['fr', 'Inventaire', ['Stock count']],
    ['de', 'xyz', []],
    ['de', '', []],
    ['en', 'stock', []],
    ['en', 'count', []],
  ];
  for (const [language, typed, words] of cases) {
    const check = () => assert.deepEqual(ownReasonWords(typed), words, `${language} ${typed}`);
    if (language === 'en') check();
    else inLanguage(language, check);
  }
  // Whatever a language calls them, typing what a journal row shows finds its
  // stored reason, by the text itself or by the words sent beside it.
  for (const language of TRANSLATED) {
    inLanguage(language, () => {
      for (const stored of ['Stock count', 'Received', 'Import', 'Reversal of #4: Sale', 'Undo: Sale']) {
        const shown = reasonText(stored).split(/[#:]/u)[0].trim();
        const found = stored.toLocaleLowerCase().includes(shown.toLocaleLowerCase()) ||
          ownReasonWords(shown).some((word) => stored.includes(word));
        assert.ok(found, `${language}: ${shown} finds ${stored}`);
      }
    });
  }
});
