// The stock chart's points and drawing, run in node.
import test from 'node:test';
import assert from 'node:assert/strict';
import { stepAt, stepGeometry, stockSteps, storeTime } from '../../page/rules/stock-chart.js';

const now = storeTime('2026-06-30 12:00:00');
const day = 24 * 60 * 60 * 1000;

test('steps: walked back from today, only movements inside the window', () => {
  const movements = [
    { change: 5, created_at: '2026-06-29 09:00:00' },
    { change: -2, created_at: '2026-06-10 09:00:00' },
    { change: 100, created_at: '2026-03-01 00:00:00' }, // before the 90 days
    { change: -1.5, created_at: '2026-06-20 09:00:00' },
  ];
  assert.deepEqual(
    stockSteps(10, movements, now).map((p) => [p.t, p.quantity]),
    [
      [now - 90 * day, 8.5],
      [storeTime('2026-06-10 09:00:00'), 6.5],
      [storeTime('2026-06-20 09:00:00'), 5],
      [storeTime('2026-06-29 09:00:00'), 10],
      [now, 10],
    ],
  );
});

test('steps: no movements is one flat step at today\'s quantity', () => {
  assert.deepEqual(stockSteps(3, [], now, 30), [
    { t: now - 30 * day, quantity: 3 },
    { t: now, quantity: 3 },
  ]);
});

test('geometry: a step path across the box, the low-stock line and zero in range', () => {
  const points = [
    { t: 0, quantity: 4 },
    { t: 50, quantity: -2 },
    { t: 100, quantity: 8 },
  ];
  const g = stepGeometry(points, 3, 200, 100);
  assert.equal(g.path, 'M0.0,40.0H100.0V100.0H200.0V0.0');
  assert.equal(g.lowY, 50);
  assert.deepEqual(g.points.map((p) => [p.x, p.y]), [[0, 40], [100, 100], [200, 0]]);
  assert.equal(stepAt(g.points, 99), 0);
  assert.equal(stepAt(g.points, 100), 1);
  assert.equal(stepAt(g.points, 500), 2);
  // All zero: no division by zero.
  const flat = stepGeometry([{ t: 0, quantity: 0 }, { t: 0, quantity: 0 }], 0, 10, 10);
  assert.equal(flat.path, 'M0.0,10.0H0.0V10.0');
});
