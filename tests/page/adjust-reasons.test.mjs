import { test } from 'node:test';
import assert from 'node:assert/strict';

import { adjustPrice, adjustReasons, isSaleReason } from '../../page/rules/adjust-reasons.js';

test('a sale is told by the reason\'s first word', () => {
  for (const text of ['Sale', 'sale 3', ' Sold 2', 'SOLD to Ann', 'sales']) assert.ok(isSaleReason(text), text);
  for (const text of ['', 'Wholesale', 'Damaged on sale display', 'Lost', 'salesman', null]) {
    assert.ok(!isSaleReason(text), String(text));
  }
  assert.equal(adjustReasons().filter(isSaleReason).join(), 'Sale');
});

test('only a stock-out that is a sale sends its price', () => {
  assert.deepEqual(adjustPrice(-1, 'Sale', '4.50'), { price: 4.5 });
  assert.deepEqual(adjustPrice(-1, 'sold 2', '0'), { price: 0 });
  assert.deepEqual(adjustPrice(-1, 'Sale', ''), {});
  assert.deepEqual(adjustPrice(1, 'Sale', '4.50'), {});
  assert.deepEqual(adjustPrice(-1, 'Damaged', '4.50'), {});
  assert.deepEqual(adjustPrice(-1, 'Sale', '-1'), { refused: true });
  assert.deepEqual(adjustPrice(-1, 'Sale', 'abc'), { refused: true });
});

test("a sale is told in each of the interface's languages, and the reason offered for it is one", async () => {
  const { TRANSLATED, inLanguage } = await import('./po-texts.mjs');
  for (const language of TRANSLATED) {
    inLanguage(language, () => {
      const offered = adjustReasons();
      assert.equal(offered.filter(isSaleReason).length, 1, `${language}: ${offered.join(', ')}`);
      assert.ok(isSaleReason(offered[0]), `${language}: ${offered[0]}`);
    });
  }
  const cases = [
    ['Verkauf 3', true],
    ['verkauft an Frau Meier', true],
    ['Vendu 2', true],
    ['venta mostrador', true],
    ['Vendita', true],
    ['verkocht', true],
    ['Venda balcão', true],
    ['Verkaufsregal beschädigt', false],
    ['Vendeur absent', false],
    ['Wareneingang', false],
    ['sale3', false],
  ];
  for (const [text, sale] of cases) assert.equal(isSaleReason(text), sale, text);
});
