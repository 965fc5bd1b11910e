// The journal's periods and the reversal question, run in node, on Berlin's
// clock: local days and times, the store's UTC texts.
import test from 'node:test';
import assert from 'node:assert/strict';

process.env.TZ = 'Europe/Berlin';
const { dayRange, localDate, localTime, periodDays, periodRange, regionDay, reverseQuestion } = await import('../../page/rules/journal-period.js');
const { reasonText } = await import('../../page/rules/format.js');
const { setCatalog } = await import('../../page/rules/i18n.js');

test('periods: whole local days, weeks from Monday, across a year end', () => {
  const cases = [
    // Wednesday 2026-12-16, late in Berlin's day.
    ['2026-12-16T22:30:00Z', 'today', '2026-12-16', '2026-12-16'],
    ['2026-12-16T22:30:00Z', 'week', '2026-12-14', '2026-12-16'],
    ['2026-12-16T22:30:00Z', 'month', '2026-12-01', '2026-12-16'],
    ['2026-12-16T22:30:00Z', 'lastMonth', '2026-11-01', '2026-11-30'],
    ['2026-12-16T22:30:00Z', 'year', '2026-01-01', '2026-12-16'],
    // Half an hour later it is Thursday there, though Wednesday in UTC.
    ['2026-12-16T23:30:00Z', 'today', '2026-12-17', '2026-12-17'],
    ['2026-12-31T23:30:00Z', 'year', '2027-01-01', '2027-01-01'],
    // A Sunday is the week's last day; January's last month is December before.
    ['2027-01-03T08:00:00Z', 'week', '2026-12-28', '2027-01-03'],
    ['2027-01-03T08:00:00Z', 'lastMonth', '2026-12-01', '2026-12-31'],
    ['2024-03-10T00:00:00Z', 'lastMonth', '2024-02-01', '2024-02-29'],
    ['2026-12-16T10:00:00Z', 'all', '', ''],
    ['2026-12-16T10:00:00Z', 'range', '', ''],
  ];
  for (const [now, period, from, to] of cases) {
    assert.deepEqual(periodDays(period, new Date(now)), { from, to }, `${period} on ${now}`);
  }
});

test('a local day is asked for by its UTC bounds, summer time included', () => {
  // 00:30 on Thursday 17 December in Berlin is 23:30 UTC on Wednesday: it is Thursday's.
  const justAfterMidnight = new Date('2026-12-16T23:30:00Z');
  assert.deepEqual(periodRange('today', justAfterMidnight), {
    from: '2026-12-16 23:00:00',
    to: '2026-12-17 22:59:59',
  });
  assert.equal(localTime('2026-12-16 23:30:00'), '2026-12-17 00:30');
  assert.deepEqual(periodRange('week', justAfterMidnight), {
    from: '2026-12-13 23:00:00',
    to: '2026-12-17 22:59:59',
  });
  // A summer day is two hours ahead; the day the clocks go forward has 23 hours.
  assert.deepEqual(dayRange('2026-07-01', '2026-07-01'), { from: '2026-06-30 22:00:00', to: '2026-07-01 21:59:59' });
  assert.deepEqual(dayRange('2026-03-29', '2026-03-29'), { from: '2026-03-28 23:00:00', to: '2026-03-29 21:59:59' });
  assert.deepEqual(dayRange('', '2026-01-05'), { from: '', to: '2026-01-05 22:59:59' });
  assert.equal(localTime('2026-07-01 10:05:09'), '2026-07-01 12:05');
  assert.equal(localTime('not a time'), 'not a time');
});

test('reversal question: a delivery names the unit cost that stays', () => {
  const m = (v) => '$' + Number(v).toFixed(2);
  assert.equal(
    reverseQuestion({ id: 7, change: 10, name: 'Bolt', reason: 'Received (PO 9)', unit_cost: 2, item_unit_cost: 4 }, m),
    'Reverse movement #7 (+10 Bolt: Received (PO 9))? The unit cost stays $4.00.',
  );
  assert.equal(
    reverseQuestion({ id: 8, change: -2, name: 'Bolt', reason: 'Sale', item_unit_cost: 4 }, m),
    'Reverse movement #8 (-2 Bolt: Sale)?',
  );
});

test("a day reads in the region's date form, on the local clock", () => {
  // language, stored UTC time, the local day as shown
  const cases = [
    ['en', '2026-12-16 23:30:00', '2026-12-17'],
    ['de', '2026-12-16 23:30:00', '17.12.2026'],
    ['de', '2026-03-05 10:00:00', '05.03.2026'],
    ['fr', '2026-03-05 10:00:00', '05/03/2026'],
    ['es', '2026-03-05 10:00:00', '05/03/2026'],
    ['it', '2026-03-05 10:00:00', '05/03/2026'],
    ['nl', '2026-03-05 10:00:00', '05-03-2026'],
    ['pt-BR', '2026-03-05 10:00:00', '05/03/2026'],
    ['xx', '2026-03-05 10:00:00', '2026-03-05'],
    ['de', 'not a time', 'not a time'],
  ];
  for (const [language, stored, shown] of cases) {
    assert.equal(localDate(stored, language), shown, `${language} ${stored}`);
  }
  // The stock chart's points are moments: the same day forms.
  const point = new Date('2026-07-01T22:30:00Z').getTime();
  assert.deepEqual(
    ['en', 'de', 'nl'].map((language) => regionDay(new Date(point), language)),
    ['2026-07-02', '02.07.2026', '02-07-2026'],
  );
});

test("a movement's reason shows the program's own words in the language, the user's as typed", () => {
  const M = 'movement reason\u0004';
  setCatalog('de', {
    [M + 'Received']: 'Wareneingang',
    [M + 'Stock count']: 'Inventur',
    [M + 'Import']: 'Import',
    'Reversal of #{id}: {reason}': 'Storno von #{id}: {reason}',
    'Undo: {reason}': 'Rückgängig: {reason}',
  });
  // stored, shown
  const cases = [
    ['Received', 'Wareneingang'],
    ['Received · PO-0007 · box 4', 'Wareneingang · PO-0007 · box 4'],
    ['Stock count · shelf A', 'Inventur · shelf A'],
    ['Reversal of #12: Received · PO-0007', 'Storno von #12: Wareneingang · PO-0007'],
    ['Undo: Reversal of #3: Stock count', 'Rückgängig: Storno von #3: Inventur'],
    ['Received shipment', 'Received shipment'],
    ['Receivedx · 1', 'Receivedx · 1'],
    ['Sale', 'Sale'],
    ['', ''],
  ];
  try {
    for (const [stored, shown] of cases) assert.equal(reasonText(stored), shown, stored);
    // The question names the reason shown; a delivery is still told by its stored word.
    const q = reverseQuestion({ id: 7, change: 10, name: 'Bolt', reason: 'Received · PO-0001', item_unit_cost: 4 }, (v) => `${v} €`);
    assert.match(q, /Wareneingang · PO-0001\)\? The unit cost stays 4 €\./u);
  } finally {
    setCatalog('en', {});
  }
  assert.equal(reasonText('Reversal of #12: Received · PO-0007'), 'Reversal of #12: Received · PO-0007');
});
