// Telling a scanner's keys from a person's, and which keys go back to the
// scan when the focus moves in the middle of a burst.
import test from 'node:test';
import assert from 'node:assert/strict';
import { GAP_MS, HOLD_MS, SCAN_FIELD, ScanBursts, scannerKey } from '../../page/rules/scan-burst.js';

const REF = 'reference';
const LINE = 'count line';

// Presses keys at the given gaps (ms before each, the first after a pause)
// and places; answers per key what the router said: 'land' (left where it
// lands), 'scan' (to the scan) or 'land+N' (left where it lands, N earlier
// keys taken back first) / 'scan+N'.
function press(bursts, keys) {
  let time = 1000;
  return keys.map(([key, gap, target], i) => {
    time += i === 0 ? 5000 : gap;
    const got = bursts.press({ time, key, target, before: `${target}#${i}` });
    const base = got.toScan ? 'scan' : 'land';
    return got.takeBack.length ? `${base}+${got.takeBack.map((p) => p.key).join('')}` : base;
  });
}

const typed = (text, gap, target, first = gap) =>
  [...text].map((key, i) => [key === '\n' ? 'Enter' : key, i === 0 ? first : gap, target]);

const cases = [
  {
    name: 'a burst in the scan field stays there',
    keys: typed('AP-1\n', 3, SCAN_FIELD),
    want: ['land', 'land', 'land', 'land', 'land'],
  },
  {
    name: 'a burst that reaches another field mid-code goes to the scan from the first key there',
    keys: [...typed('AP', 3, SCAN_FIELD), ...typed('-1\nBO', 3, REF)],
    want: ['land', 'land', 'scan', 'scan', 'scan', 'scan', 'scan'],
  },
  {
    name: 'a burst begun in another field is taken back once it is seen to be one',
    keys: typed('4006381\n', 4, REF),
    want: ['land', 'land', 'land', 'scan+400', 'scan', 'scan', 'scan', 'scan'],
  },
  {
    name: 'a short code ending in Enter is a burst at its Enter',
    keys: typed('A1\n', 3, LINE),
    want: ['land', 'land', 'scan+A1'],
  },
  {
    name: 'a run begun elsewhere that lands in the scan field gives its first keys to the scan',
    keys: [...typed('X', 3, REF), ...typed('Y\n', 3, SCAN_FIELD)],
    want: ['land', 'land+X', 'land'],
  },
  {
    name: 'a person typing, even a quick pair now and then, is left alone',
    keys: [
      ...typed('Shelf', 120, REF),
      ['4', 18, REF],
      [' ', 140, REF],
      ['W', 25, REF],
      ['e', 90, REF],
      ['s', 20, REF],
      ['t', 100, REF],
      ['Enter', 150, REF],
    ],
    want: Array(12).fill('land'),
  },
  {
    name: 'a known burst goes on through a moment\'s pause, and keys a person types after it stay',
    keys: [
      ...typed('AP', 3, SCAN_FIELD),
      ...typed('-1\nBO', 3, REF),
      ['-', HOLD_MS, REF],
      ...typed('6\n', 3, REF),
      ...typed('ab', HOLD_MS + 1, REF),
    ],
    want: ['land', 'land', 'scan', 'scan', 'scan', 'scan', 'scan', 'scan', 'scan', 'scan', 'land', 'land'],
  },
  {
    name: 'a pause that long before a run is known starts a new one',
    keys: [...typed('AP', 3, REF), ['-', GAP_MS + 1, REF], ...typed('12', 3, REF)],
    want: ['land', 'land', 'land', 'land', 'land'],
  },
  {
    name: 'keys exactly the limit apart are a run',
    keys: typed('abcd', GAP_MS, REF),
    want: ['land', 'land', 'land', 'scan+abc'],
  },
  {
    name: 'keys a millisecond more apart are not',
    keys: typed('abcd\n', GAP_MS + 1, REF),
    want: ['land', 'land', 'land', 'land', 'land'],
  },
];

for (const { name, keys, want } of cases) {
  test(name, () => assert.deepEqual(press(new ScanBursts(), keys), want));
}

test('the keys taken back carry what was to be put back where they landed, oldest first', () => {
  const bursts = new ScanBursts();
  press(bursts, typed('AB', 2, REF));
  const got = bursts.press({ time: 99999, key: 'C', target: LINE, before: 'line' });
  // The run was broken by the long pause: C starts a new one.
  assert.deepEqual(got, { toScan: false, takeBack: [] });
  const next = new ScanBursts();
  const at = [1, 3, 5];
  const places = [REF, REF, LINE];
  const answers = ['x', 'y', 'z'].map((key, i) =>
    next.press({ time: at[i], key, target: places[i], before: `${places[i]} before ${key}` }),
  );
  assert.deepEqual(
    answers[1].takeBack.map((p) => p.before),
    [],
    'two keys in one field are not yet a burst',
  );
  assert.equal(answers[2].toScan, true);
  assert.deepEqual(
    answers[2].takeBack.map((p) => [p.key, p.target, p.before]),
    [
      ['x', REF, 'reference before x'],
      ['y', REF, 'reference before y'],
    ],
  );
});

test('a key continues a run within the gap, or within the hold once the run is a burst', () => {
  const bursts = new ScanBursts();
  assert.equal(bursts.continues(0), false, 'no run yet');
  bursts.press({ time: 100, key: 'a', target: REF });
  assert.deepEqual([GAP_MS, GAP_MS + 1, -1].map((d) => bursts.continues(100 + d)), [true, false, false]);
  for (const [i, key] of [...'bcd'].entries()) bursts.press({ time: 101 + i, key, target: REF });
  assert.deepEqual([HOLD_MS, HOLD_MS + 1].map((d) => bursts.continues(103 + d)), [true, false]);
  bursts.interrupt();
  assert.equal(bursts.continues(104), false);
});

test('another key ends the run, and a clock going back starts a new one', () => {
  const bursts = new ScanBursts();
  bursts.press({ time: 10, key: 'a', target: REF });
  bursts.press({ time: 12, key: 'b', target: REF });
  bursts.interrupt();
  assert.equal(bursts.press({ time: 14, key: 'c', target: SCAN_FIELD }).toScan, false);
  assert.deepEqual(bursts.press({ time: 16, key: 'd', target: REF }), {
    toScan: true,
    takeBack: [],
  });
  assert.deepEqual(bursts.press({ time: 2, key: 'e', target: REF }), { toScan: false, takeBack: [] });
});

test('only printable keys and Enter without Ctrl, Alt or Meta are a scanner\'s', () => {
  const table = [
    [{ key: 'a' }, true],
    [{ key: 'A', shiftKey: true }, true],
    [{ key: '-' }, true],
    [{ key: ' ' }, true],
    [{ key: 'ä' }, true],
    [{ key: 'Enter' }, true],
    [{ key: 'Tab' }, false],
    [{ key: 'Shift' }, false],
    [{ key: 'Backspace' }, false],
    [{ key: 'ArrowDown' }, false],
    [{ key: 'z', ctrlKey: true }, false],
    [{ key: 'f', altKey: true }, false],
    [{ key: 'v', metaKey: true }, false],
    [{ key: 'a', isComposing: true }, false],
  ];
  for (const [event, want] of table) assert.equal(scannerKey(event), want, JSON.stringify(event));
});

test('where lines are typed one after the other, a field changed starts a new run', () => {
  const QTY = 'qty field';
  const COST = 'cost field';
  const cases = [
    {
      name: 'quick typing in the filter, a quantity and a cost is a person\'s',
      keys: [...typed('app', 3, SCAN_FIELD), ...typed('5', 3, QTY), ...typed('1.2', 3, COST)],
      want: ['land', 'land', 'land', 'land', 'land', 'land', 'land'],
    },
    {
      name: 'five quick keys in one field are a person\'s',
      keys: typed('15.00', 3, COST),
      want: ['land', 'land', 'land', 'land', 'land'],
    },
    {
      name: 'a code in a line\'s field is taken back at its sixth key',
      keys: typed('4006381\n', 3, QTY),
      want: ['land', 'land', 'land', 'land', 'land', 'scan+40063', 'scan', 'scan'],
    },
    {
      name: 'a short SKU and Enter in a line\'s field is a scan at its Enter',
      keys: typed('A-1\n', 3, QTY),
      want: ['land', 'land', 'land', 'scan+A-1'],
    },
    {
      name: 'once known, a burst follows the focus to another field',
      keys: [...typed('4006381', 3, QTY), ...typed('333931\n', 3, COST)],
      want: ['land', 'land', 'land', 'land', 'land', 'scan+40063', 'scan', ...Array(7).fill('scan')],
    },
  ];
  for (const { name, keys, want } of cases) {
    assert.deepEqual(press(new ScanBursts({ runKeys: 6, splitByPlace: true }), keys), want, name);
  }
});
