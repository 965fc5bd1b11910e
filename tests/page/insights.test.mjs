import { test } from 'node:test';
import assert from 'node:assert/strict';

import { axisLabel, barChartSvg, bucketLabel, insightsForPaper, lastMonths, salesByCategory } from '../../page/rules/insights.js';

test('the last twelve months end on their last day, this one today', () => {
  const months = lastMonths(new Date(2026, 1, 14, 10, 0, 0));
  assert.equal(months.length, 12);
  assert.deepEqual(months[0], { label: 'Mar 2025', from: '2025-03-01', to: '2025-03-31' });
  assert.deepEqual(months[10], { label: 'Jan 2026', from: '2026-01-01', to: '2026-01-31' });
  assert.deepEqual(months[11], { label: 'Feb 2026', from: '2026-02-01', to: '2026-02-14' });
  // A leap February ends on the 29th.
  assert.equal(lastMonths(new Date(2028, 2, 1))[10].to, '2028-02-29');
});

test("the months are named in the language's words, each distinct on the chart's axis", () => {
  // language, June to September 2026 as labelled, then on the axis
  const cases = [
    ['en', ['Jun 2026', 'Jul 2026', 'Aug 2026', 'Sep 2026'], ['Jun', 'Jul', 'Aug', 'Sep']],
    ['de', ['Juni 2026', 'Juli 2026', 'Aug. 2026', 'Sept. 2026'], ['Juni', 'Juli', 'Aug', 'Sept']],
    ['fr', ['juin 2026', 'juil. 2026', 'août 2026', 'sept. 2026'], ['juin', 'juil', 'août', 'sept']],
    ['it', ['giu 2026', 'lug 2026', 'ago 2026', 'set 2026'], ['giu', 'lug', 'ago', 'set']],
    ['pt-BR', ['jun. de 2026', 'jul. de 2026', 'ago. de 2026', 'set. de 2026'], ['jun', 'jul', 'ago', 'set']],
  ];
  for (const [language, labels, axis] of cases) {
    const months = lastMonths(new Date(2026, 8, 14), 4, language);
    assert.deepEqual(months.map((m) => m.label), labels, language);
    assert.deepEqual(months.map((m) => axisLabel(m.label)), axis, language);
    assert.deepEqual(months.map((m) => m.from), ['2026-06-01', '2026-07-01', '2026-08-01', '2026-09-01'], language);
  }
  // The axis draws the abbreviations, so that French June and July differ.
  const svg = barChartSvg(['juin 2026', 'juil. 2026'], [{ name: 'Ventes', cls: 's', values: [1, 2] }], String);
  assert.deepEqual([...svg.matchAll(/<text [^>]*>([^<]*)<\/text>/g)].map((m) => m[1]), ['juin', 'juil']);
});

test('sales by category add up, the largest revenue first', () => {
  const groups = salesByCategory([
    { category: 'Tools', units: 2, revenue: 10, cost: 4, margin: 6 },
    { category: ' ', units: 1, revenue: 50, cost: 60, margin: -10 },
    { category: 'Tools', units: 3, revenue: 45, cost: 30, margin: 15 },
  ]);
  assert.deepEqual(groups, [
    { key: 'Tools', units: 5, revenue: 55, cost: 34, margin: 21 },
    { key: 'Uncategorized', units: 1, revenue: 50, cost: 60, margin: -10 },
  ]);
});

test('a bar chart puts a negative value below the axis and escapes its labels', () => {
  const svg = barChartSvg(['<Jan>', 'Feb'], [{ name: 'Margin', cls: 'm', values: [10, -5] }], String, 200, 100);
  const bars = [...svg.matchAll(/<rect [^>]*y="([\d.]+)"[^>]*height="([\d.]+)"/g)].map((m) => [Number(m[1]), Number(m[2])]);
  const axis = Number(/<line [^>]*y1="([\d.]+)"/.exec(svg)[1]);
  assert.equal(bars.length, 2);
  assert.ok(Math.abs(bars[0][0] + bars[0][1] - axis) < 0.2, 'the positive bar stands on the axis');
  assert.ok(Math.abs(bars[1][0] - axis) < 0.2, 'the negative bar hangs from it');
  assert.ok(Math.abs(bars[0][1] - 2 * bars[1][1]) < 0.3, 'on one scale');
  assert.ok(svg.includes('&lt;Jan&gt;') && !svg.includes('<Jan>'));
});

test('on paper: every report with its totals', () => {
  const report = insightsForPaper(
    {
      months: [{ label: 'Jan 2026', value: 100, revenue: 20, margin: 5 }],
      sales: { rows: [{ name: 'Bolt', sku: 'B-1', category: 'Tools', units: 2, revenue: 10, cost: 4, margin: 6 }], totals: { units: 2, revenue: 10, cost: 4, margin: 6 } },
      salesFrom: '2026-01-01',
      salesTo: '2026-01-31',
      slow: [{ name: 'Nut', sku: '', quantity: 3, value: 1.5, last_sale: null }],
      slowDays: 90,
      ageing: { buckets: [{ from_days: 0, to_days: 30, quantity: 1, value: 2 }, { from_days: 91, to_days: null, quantity: 2, value: 3 }], total_value: 5 },
      stock: { rows: [{ name: 'Bolt', sku: 'B-1', quantity: 4, unit_cost: 2, value: 8 }], total_value: 8 },
      stockDate: '2025-12-31',
    },
    'USD',
    'today',
  );
  assert.equal(report.title, 'Insights');
  assert.deepEqual(report.blocks.map((b) => b.rows.length), [1, 2, 1, 3, 2]);
  for (const b of report.blocks) for (const r of b.rows) assert.equal(r.length, b.columns.length, b.heading);
  assert.deepEqual(report.blocks[1].rows[1], ['Total', '', '', '2', '$10.00', '$4.00', '$6.00']);
  assert.equal(report.blocks[2].rows[0][4], 'Never');
  assert.equal(bucketLabel({ from_days: 91, to_days: null }), 'over 90');
});
