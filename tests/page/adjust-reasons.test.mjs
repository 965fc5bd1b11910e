import { test } from 'node:test';
import assert from 'node:assert/strict';

import { ADJUST_REASONS, adjustPrice, isSaleReason } from '../../page/rules/adjust-reasons.js';

test('a sale is told by the reason\'s first word', () => {
  for (const text of ['Sale', 'sale 3', ' Sold 2', 'SOLD to Ann', 'sales']) assert.ok(isSaleReason(text), text);
  for (const text of ['', 'Wholesale', 'Damaged on sale display', 'Lost', 'salesman', null]) {
    assert.ok(!isSaleReason(text), String(text));
  }
  assert.equal(ADJUST_REASONS.filter(isSaleReason).join(), 'Sale');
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
