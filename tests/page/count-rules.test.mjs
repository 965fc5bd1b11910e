// The stock count's rules: what a scan finds, differences, totals and the
// not-counted list, run in node.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  categoriesOf,
  codeKey,
  countTotals,
  difference,
  draftFromStore,
  lookUp,
  lookUpCode,
  lookUpSku,
  addedText,
  movedSince,
  movedSinceText,
  notCounted,
  placeLine,
  skuIndex,
} from '../../page/rules/count-rules.js';

const items = [
  { id: 1, name: 'Bolt M6', sku: 'BO-6', category: 'Tools', quantity: 10, unit_cost: 0.5 },
  { id: 2, name: 'Nut M6', sku: ' nu-6 ', category: ' Tools', quantity: 4, unit_cost: 0.25 },
  { id: 3, name: 'Washer', sku: 'DUP', category: '', quantity: 0, unit_cost: 2 },
  { id: 4, name: 'Washer large', sku: 'dup', category: 'Fixings', quantity: null, unit_cost: null },
  { id: 5, name: 'Ärmel', sku: 'ÄR-1', category: 'Cloth', quantity: 2 },
  { id: 6, name: 'No code', sku: '', category: 'Cloth', quantity: 1 },
];
const index = skuIndex(items);
const ids = (found) => (found.items || [found.item]).map((it) => it.id);

test('a scan finds the one item whose SKU it is, trimmed and without case', () => {
  for (const [text, id] of [
    ['BO-6', 1],
    ['bo-6', 1],
    ['  Bo-6\t', 1],
    ['NU-6', 2], // the stored SKU has spaces around it
    ['är-1', 5], // letters beyond ASCII too
  ]) {
    const found = lookUp(index, items, text);
    assert.equal(found.kind, 'item', text);
    assert.equal(found.item.id, id, text);
  }
});

test('a SKU shared by several items, or a name, gives items to pick from', () => {
  assert.deepEqual(
    [lookUp(index, items, 'dup')].map((f) => [f.kind, ids(f)]),
    [['choices', [3, 4]]],
  );
  const byName = lookUp(index, items, ' m6 ');
  assert.equal(byName.kind, 'choices');
  assert.deepEqual(ids(byName), [1, 2]);
  // A text that is part of a SKU but is no whole SKU is no SKU match.
  assert.equal(lookUp(index, items, 'O-6').kind, 'none');
});

test('nothing found keeps the code as typed, trimmed; white space finds nothing', () => {
  assert.deepEqual(lookUp(index, items, '  XY-99 '), { kind: 'none', code: 'XY-99' });
  assert.deepEqual(lookUp(index, items, '   '), { kind: 'empty' });
  assert.deepEqual(lookUp(index, items, ''), { kind: 'empty' });
  // An item without a SKU is never found by an empty scan.
  assert.equal(index.has(''), false);
  assert.equal(codeKey(' Ab '), 'ab');
});

test("a text no SKU is goes to the store's codes, then to the names", () => {
  const byId = new Map(items.map((it) => [it.id, it]));
  // No SKU: lookUpSku leaves it to the store.
  assert.equal(lookUpSku(index, '14006381333938'), null);
  assert.deepEqual(lookUpSku(index, ' bo-6 '), { kind: 'item', item: items[0], pack: 1 });
  assert.deepEqual(lookUpSku(index, ' '), { kind: 'empty' });
  for (const [code, text, want] of [
    // find_code's answer -> what the scan counts
    [{ id: 2, pack: 24 }, '14006381333938', { kind: 'item', item: items[1], pack: 24 }],
    [{ id: 1, pack: 1 }, '4006381333931', { kind: 'item', item: items[0], pack: 1 }],
    // an item the list does not hold yet is counted by its id
    [{ id: 99, pack: 6 }, '96385074', { kind: 'item', item: { id: 99 }, pack: 6 }],
    // no code: the names, then nothing
    [null, 'washer', { kind: 'choices', items: [items[2], items[3]] }],
    [null, ' 5901234123457 ', { kind: 'none', code: '5901234123457' }],
  ]) {
    assert.deepEqual(lookUpCode(code, byId, items, text), want, text);
  }
  assert.equal(addedText(24), '+24');
  assert.equal(addedText(1), '+1');
  assert.equal(addedText(0), '');
});

test('differences and totals: deleted items count as lines without a difference', () => {
  const byId = new Map(items.map((it) => [it.id, it]));
  assert.equal(difference(7, items[0]), -3);
  assert.equal(difference(3, items[3]), 3); // no quantity counts as 0
  assert.equal(difference(5, undefined), null);

  const counted = new Map([
    [1, 7], // -3 at 0.5
    [2, 4], // equal
    [4, 3], // +3 at no cost
    [99, 5], // deleted since
    [3, 1], // +1 at 2
  ]);
  assert.deepEqual(countTotals(counted, byId), { lines: 5, differing: 3, value: -1.5 + 0 + 2 });
  assert.deepEqual(countTotals(new Map(), byId), { lines: 0, differing: 0, value: 0 });
});

test('a line counted at one quantity books counted minus that, keeping movements since', () => {
  // [counted, on hand at count (undefined: an older draft), on hand now,
  //  change booked, quantity after applying, words beside the line]
  for (const [counted, at, now, change, after, words] of [
    [36, 36, 35, 0, 35, 'sold 1 since counted'],
    [34, 36, 35, -2, 33, 'sold 1 since counted'],
    [40, 36, 38, 4, 42, '2 in since counted'],
    [36, 36, 36, 0, 36, ''],
    [36, undefined, 35, 1, 36, ''],
    [0, 2.5, 2, -2.5, -0.5, 'sold 0.5 since counted'],
  ]) {
    const it = { id: 1, quantity: now, unit_cost: 1 };
    const diff = difference(counted, it, at);
    assert.equal(diff, change, `change for ${[counted, at, now]}`);
    assert.equal(now + diff, after);
    assert.equal(movedSinceText(movedSince(it, at)), words);
    const totals = countTotals(new Map([[1, counted]]), new Map([[1, it]]), new Map(at === undefined ? [] : [[1, at]]));
    assert.deepEqual([totals.differing, totals.value], change ? [1, change] : [0, 0]);
  }
});

test('the words beside a moved line write the quantity the region\'s way', () => {
  // [moved since counted, language, words]
  for (const [moved, language, words] of [
    [-0.5, 'de', 'sold 0,5 since counted'],
    [2.25, 'fr', '2,25 in since counted'],
    [-1234.5, 'en', 'sold 1234.5 since counted'],
    [0.1 + 0.2, 'en', '0.3 in since counted'],
    [0, 'de', ''],
  ]) {
    assert.equal(movedSinceText(moved, language), words, `${moved} in ${language}`);
  }
});

test('not counted yet: list order, one category as the report names it, or all', () => {
  assert.deepEqual(categoriesOf(items), ['Cloth', 'Fixings', 'Tools', 'Uncategorized']);
  const counted = new Map([[1, 7]]);
  assert.deepEqual(notCounted(items, counted, '').map((it) => it.id), [2, 3, 4, 5, 6]);
  assert.deepEqual(notCounted(items, counted, 'Tools').map((it) => it.id), [2]);
  assert.deepEqual(notCounted(items, counted, 'Uncategorized').map((it) => it.id), [3]);
  assert.deepEqual(notCounted(items, counted, 'Cloth').map((it) => it.id), [5, 6]);
});

test('the draft as stored reads latest first, with numbers for ids and counts', () => {
  const read = draftFromStore({
    started: '2026-01-02 03:04:05',
    lines: [
      { id: '7', counted: 2 },
      { id: 3, counted: '0' },
      { id: 9, counted: 1.5, on_hand_at_count: 4 },
    ],
  });
  assert.deepEqual([...read.onHandAt], [[9, 4]], 'lines of older drafts have no on hand at count');
  assert.equal(read.started, '2026-01-02 03:04:05');
  assert.deepEqual([...read.counted], [[7, 2], [3, 0], [9, 1.5]]);
  assert.deepEqual(read.order, [9, 3, 7]);
  for (const empty of [{ started: null, lines: [] }, {}, null]) {
    assert.deepEqual(draftFromStore(empty), { started: null, counted: new Map(), onHandAt: new Map(), order: [] });
  }
});

test('a line goes to the top and tells the place it had', () => {
  // [order before, id, toTop, order after, place answered]
  for (const [before, id, toTop, after, from] of [
    [[4, 5, 6], 6, true, [6, 4, 5], 2],
    [[4, 5, 6], 4, true, [4, 5, 6], 0],
    [[4, 5, 6], 9, true, [9, 4, 5, 6], 3], // new: the old number of lines
    [[], 9, true, [9], 0],
    [[4, 5, 6], 5, false, [4, 5, 6], 1], // typed into: stays where it is
    [[4, 5, 6], 9, false, [9, 4, 5, 6], 3], // a new line still starts on top
  ]) {
    const order = [...before];
    assert.equal(placeLine(order, id, toTop), from, `${before} ${id} ${toTop}`);
    assert.deepEqual(order, after, `${before} ${id} ${toTop}`);
  }
});
