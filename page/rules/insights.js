// The Insights view's arithmetic and drawings apart from the document: the
// months it charts, sales grouped by category, the bar charts as SVG text
// and the blocks print_report and export_report_csv take. Pure, so node
// tests it.

import { esc, money, num } from './format.js';
import { t } from './i18n.js';
import { localDay, localTime, regionDay } from './journal-period.js';
import { dateLocale } from './region.js';

const MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// A month as the language names it with its year: "Jul 2025", "juil. 2025".
function monthLabel(first, language) {
  const locale = dateLocale(language);
  if (!locale) return `${MONTH_NAMES[first.getMonth()]} ${first.getFullYear()}`;
  return new Intl.DateTimeFormat(locale, { month: 'short', year: 'numeric' }).format(first);
}

// A month's label on a chart's axis: its first word, the month's own
// abbreviation, without its full stop ("Jul", "juil", "Sept").
export function axisLabel(label) {
  return String(label).split(' ')[0].replace(/\.$/u, '');
}

// The last `count` months up to the one of now (a Date), oldest first: each
// { label: "Jul 2025", from: first day, to: last day (today for this month) }
// as local days "YYYY-MM-DD"; the label in the language's words.
export function lastMonths(now, count = 12, language = 'en') {
  const months = [];
  for (let back = count - 1; back >= 0; back--) {
    const first = new Date(now.getFullYear(), now.getMonth() - back, 1);
    const last = back === 0 ? now : new Date(first.getFullYear(), first.getMonth() + 1, 0);
    months.push({
      label: monthLabel(first, language),
      from: localDay(first),
      to: localDay(last),
    });
  }
  return months;
}

// sales_report's rows by category (trimmed, "Uncategorized" for none), the
// largest revenue first: [{ key, units, revenue, cost, margin }].
export function salesByCategory(rows) {
  const groups = new Map();
  for (const r of rows) {
    const key = String(r.category ?? '').trim() || t('Uncategorized');
    let g = groups.get(key);
    if (!g) {
      g = { key, units: 0, revenue: 0, cost: 0, margin: 0 };
      groups.set(key, g);
    }
    g.units += Number(r.units) || 0;
    g.revenue += Number(r.revenue) || 0;
    g.cost += Number(r.cost) || 0;
    g.margin += Number(r.margin) || 0;
  }
  return [...groups.values()].sort((a, b) => b.revenue - a.revenue || a.key.localeCompare(b.key));
}

// Bars for each label, one per series side by side, on a shared scale that
// takes in 0 (a negative margin goes below the axis). series: [{ name, cls,
// values }]; format: a value's text for the bar's tooltip.
export function barChartSvg(labels, series, format, width = 640, height = 180) {
  const all = series.flatMap((s) => s.values.map((v) => Number(v) || 0));
  const hi = Math.max(0, ...all);
  const lo = Math.min(0, ...all);
  const span = hi - lo || 1;
  const top = 8;
  const bottom = 22;
  const plot = height - top - bottom;
  const y = (v) => top + ((hi - v) / span) * plot;
  const slot = width / Math.max(1, labels.length);
  const bar = (slot * 0.7) / Math.max(1, series.length);
  let svg =
    `<svg class="insight-chart__svg" viewBox="0 0 ${width} ${height}" width="100%" height="${height}" ` +
    `role="img" aria-label="${esc(chartName(series))}">`;
  svg += `<line class="insight-chart__axis" x1="0" x2="${width}" y1="${y(0).toFixed(1)}" y2="${y(0).toFixed(1)}"></line>`;
  labels.forEach((label, i) => {
    const x0 = i * slot + slot * 0.15;
    series.forEach((s, k) => {
      const v = Number(s.values[i]) || 0;
      const y1 = Math.min(y(v), y(0));
      const h = Math.max(Math.abs(y(v) - y(0)), v === 0 ? 0 : 1);
      svg +=
        `<rect class="insight-chart__bar ${s.cls}" x="${(x0 + k * bar).toFixed(1)}" y="${y1.toFixed(1)}" ` +
        `width="${Math.max(1, bar - 1).toFixed(1)}" height="${h.toFixed(1)}">` +
        // TRANSLATORS: a bar's tooltip: "Jul 2025: Sales $120.00".
        `<title>${esc(t('{month}: {series} {value}', { month: label, series: s.name, value: format(v) }))}</title></rect>`;
    });
    svg +=
      `<text class="insight-chart__label" x="${(i * slot + slot / 2).toFixed(1)}" y="${height - 6}" ` +
      `text-anchor="middle">${esc(axisLabel(label))}</text>`;
  });
  return svg + '</svg>';
}

// The chart's name for readers of the screen: its series by month.
function chartName(series) {
  if (series.length === 2) return t('{first} and {second} by month', { first: series[0].name, second: series[1].name });
  return t('{series} by month', { series: series.map((s) => s.name).join(', ') });
}

// A local day "YYYY-MM-DD" in the region's date form.
function dayText(day, language) {
  const [y, m, d] = String(day).split('-').map(Number);
  return y && m && d ? regionDay(new Date(y, m - 1, d), language) : String(day);
}

const right = (label, width = 1) => ({ label, right: true, width });
const left = (label, width = 1) => ({ label, right: false, width });

// The four reports on paper or in CSV, as print_report takes them. data: {
// months: [{ label, value, revenue, margin }], sales, salesFrom, salesTo,
// slow, slowDays, ageing, stock, stockDate }.
export function insightsForPaper(data, code, date, language = 'en') {
  const m = (v) => money(v, code, language);
  const total = t('Total');
  const blocks = [
    {
      heading: t('By month'),
      columns: [left(t('Month'), 2), right(t('Stock value at month end'), 2), right(t('Sales'), 1.5), right(t('Margin'), 1.5)],
      rows: data.months.map((x) => [x.label, m(x.value), m(x.revenue), m(x.margin)]),
    },
    {
      heading: t('Sales {from} to {to}', { from: dayText(data.salesFrom, language), to: dayText(data.salesTo, language) }),
      columns: [
        left(t('Item'), 3),
        left(t('SKU'), 1.5),
        left(t('Category'), 1.5),
        right(t('Units')),
        right(t('Revenue'), 1.5),
        right(t('Cost'), 1.5),
        right(t('Margin'), 1.5),
      ],
      rows: data.sales.rows
        .map((r) => [String(r.name ?? ''), String(r.sku ?? ''), String(r.category ?? ''), num(r.units, language), m(r.revenue), m(r.cost), m(r.margin)])
        .concat([[total, '', '', num(data.sales.totals.units, language), m(data.sales.totals.revenue), m(data.sales.totals.cost), m(data.sales.totals.margin)]]),
    },
    {
      heading: t('Slow movers: no sale in {days} days', { days: num(data.slowDays, language) }),
      columns: [left(t('Item'), 3), left(t('SKU'), 1.5), right(t('On hand')), right(t('Value'), 1.5), left(t('Last sale'), 2)],
      rows: data.slow.map((r) => [
        String(r.name ?? ''),
        String(r.sku ?? ''),
        num(r.quantity, language),
        m(r.value),
        r.last_sale ? localTime(r.last_sale, language) : t('Never'),
      ]),
    },
    {
      heading: t('Stock ageing'),
      columns: [left(t('Days since it came in'), 2), right(t('Units')), right(t('Value'), 1.5)],
      rows: data.ageing.buckets
        .map((b) => [bucketLabel(b), num(b.quantity, language), m(b.value)])
        .concat([[total, '', m(data.ageing.total_value)]]),
    },
    {
      heading: t('Stock at the end of {date}', { date: dayText(data.stockDate, language) }),
      columns: [left(t('Item'), 3), left(t('SKU'), 1.5), right(t('Quantity')), right(t('Unit cost')), right(t('Value'), 1.5)],
      rows: data.stock.rows
        .map((r) => [String(r.name ?? ''), String(r.sku ?? ''), num(r.quantity, language), m(r.unit_cost), m(r.value)])
        .concat([[total, '', '', '', m(data.stock.total_value)]]),
    },
  ];
  return { title: t('Insights'), date, blocks };
}

// "0–30", "31–60", "over 90".
export function bucketLabel(b) {
  // TRANSLATORS: stock that came in more than {n} days ago.
  return b.to_days == null ? t('over {n}', { n: b.from_days - 1 }) : `${b.from_days}–${b.to_days}`;
}
