// The journal's periods and the reversal question, run in node.
import test from 'node:test';
import assert from 'node:assert/strict';
import { periodRange, reverseQuestion } from '../../page/rules/journal-period.js';

test('periods: whole UTC days, weeks from Monday, across a year end', () => {
  const cases = [
    // Wednesday 2026-12-16, late in the UTC day.
    ['2026-12-16T23:30:00Z', 'today', '2026-12-16', '2026-12-16'],
    ['2026-12-16T23:30:00Z', 'week', '2026-12-14', '2026-12-16'],
    ['2026-12-16T23:30:00Z', 'month', '2026-12-01', '2026-12-16'],
    ['2026-12-16T23:30:00Z', 'lastMonth', '2026-11-01', '2026-11-30'],
    ['2026-12-16T23:30:00Z', 'year', '2026-01-01', '2026-12-16'],
    // A Sunday is the week's last day; January's last month is December before.
    ['2027-01-03T08:00:00Z', 'week', '2026-12-28', '2027-01-03'],
    ['2027-01-03T08:00:00Z', 'lastMonth', '2026-12-01', '2026-12-31'],
    ['2024-03-10T00:00:00Z', 'lastMonth', '2024-02-01', '2024-02-29'],
    ['2026-12-16T10:00:00Z', 'all', '', ''],
    ['2026-12-16T10:00:00Z', 'range', '', ''],
  ];
  for (const [now, period, from, to] of cases) {
    assert.deepEqual(periodRange(period, new Date(now)), { from, to }, `${period} on ${now}`);
  }
});

test('reversal question: a delivery names the unit cost that stays', () => {
  const m = (v) => '$' + Number(v).toFixed(2);
  assert.equal(
    reverseQuestion({ id: 7, change: 10, name: 'Bolt', reason: 'Received (PO 9)', unit_cost: 4 }, m),
    'Reverse movement #7 (+10 Bolt: Received (PO 9))? The unit cost stays $4.00.',
  );
  assert.equal(
    reverseQuestion({ id: 8, change: -2, name: 'Bolt', reason: 'Sale', unit_cost: 4 }, m),
    'Reverse movement #8 (-2 Bolt: Sale)?',
  );
});
