// The list's order and the patching of the page's copy of the list after a
// write, run in node.
import test from 'node:test';
import assert from 'node:assert/strict';
import { compareItems, compareNames, patchItems, statusCounts } from '../../page/rules/item-order.js';
import { status } from '../../page/rules/format.js';

// The store orders names by their UTF-8 bytes.
const byBytes = (a, b) => Buffer.compare(Buffer.from(a, 'utf8'), Buffer.from(b, 'utf8'));

test('names are ordered as their UTF-8 bytes are, including beyond U+FFFF', () => {
  const names = ['', 'Apple', 'apple', 'Banana', 'Zebra', 'éclair', 'e\u0301', '\uffee', '\ud83d\ude00', 'a', 'ab', 'Ω', '\ue000x'];
  const expected = [...names].sort(byBytes);
  assert.deepEqual([...names].sort(compareNames), expected);
  // JavaScript's own order differs exactly for the emoji against U+FFEE and U+E000.
  assert.notDeepEqual([...names].sort(), expected);
});

test('equal names are ordered by id', () => {
  const a = { id: 2, name: 'Same' };
  const b = { id: 10, name: 'Same' };
  assert.ok(compareItems(a, b) < 0);
  assert.ok(compareItems(b, a) > 0);
});

const row = (id, name, quantity = 0) => ({ id, name, quantity });
const list = () => [row(1, 'Anchor'), row(2, 'Bolt'), row(3, 'Bolt'), row(4, 'Nut'), row(5, 'Washer')];
const sorted = (items) => [...items].sort(compareItems);

test('a patch equals the list read afresh', async (t) => {
  const cases = [
    ['a changed quantity stays in place', [row(4, 'Nut', 9)], []],
    ['a rename moves the row', [row(1, 'Zinc plate')], []],
    ['a rename among equal names goes by id', [row(5, 'Bolt')], []],
    ['a new item is placed', [row(9, 'Clamp', 3)], []],
    ['a new item of an existing name goes after the lower ids', [row(9, 'Bolt')], []],
    ['a deleted item goes', [], [3]],
    ['an id missing that was never listed changes nothing', [], [42]],
    ['all at once', [row(2, 'Zebra'), row(4, 'Nut', 1), row(8, ''), row(7, 'Bolt')], [1, 5]],
    ['nothing', [], []],
  ];
  for (const [name, rows, missing] of cases) {
    await t.test(name, () => {
      const before = list();
      const after = patchItems(before, rows, missing);
      const fresh = new Map(before.map((it) => [it.id, it]));
      for (const r of rows) fresh.set(r.id, r);
      for (const id of missing) fresh.delete(id);
      assert.deepEqual(after, sorted(fresh.values()));
      assert.notEqual(after, before, 'a new array');
      assert.deepEqual(before, list(), 'the old array is left as it was');
    });
  }
});

test('items left alone stay the same objects; a changed one is the new row', () => {
  const before = list();
  const changed = row(4, 'Nut', 7);
  const after = patchItems(before, [changed]);
  assert.equal(after[0], before[0]);
  assert.equal(after[3], changed);
});

test('many moved rows at once still end in order', () => {
  const before = Array.from({ length: 500 }, (_, i) => row(i + 1, `Item ${String(i).padStart(3, '0')}`));
  const rows = before.filter((it) => it.id % 3 === 0).map((it) => row(it.id, `Renamed ${1000 - it.id}`));
  const fresh = new Map(before.map((it) => [it.id, it]));
  for (const r of rows) fresh.set(r.id, r);
  assert.deepEqual(patchItems(before, rows), sorted(fresh.values()));
});

test('the low and out counts carried across patches equal a fresh count', () => {
  const fresh = (items) => ({
    low: items.filter((it) => status(it) === 'low').length,
    out: items.filter((it) => status(it) === 'out').length,
  });
  const item = (id, name, quantity, low_stock = 5) => ({ id, name, quantity, low_stock });
  let items = Array.from({ length: 40 }, (_, i) => item(i + 1, `Item ${String(i).padStart(2, '0')}`, i % 9));
  assert.deepEqual(statusCounts(items), fresh(items));
  const writes = [
    ['ok to out', [item(9, 'Item 08', 0)], []],
    ['out to low', [item(1, 'Item 00', 3)], []],
    ['low to ok, and the same row twice in a row', [item(2, 'Item 01', 50)], []],
    ['low to ok again', [item(2, 'Item 01', 60)], []],
    ['the level changes, not the quantity', [item(7, 'Item 06', 6, 10)], []],
    ['a rename moves the row', [item(3, 'Zulu', 0)], []],
    ['after the move, a change in place', [item(40, 'Item 39', 0)], []],
    ['a deletion', [], [5]],
    ['a new item', [item(99, 'Item 05b', 0)], []],
    ['several at once', [item(10, 'Item 09', 1), item(11, 'Item 10', 0), item(12, 'Item 11', 30)], []],
  ];
  for (const [what, rows, missing] of writes) {
    items = patchItems(items, rows, missing);
    assert.deepEqual(statusCounts(items), fresh(items), what);
    assert.deepEqual(items, [...items].sort(compareItems), what);
  }
});
