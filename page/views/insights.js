// Insights, beside the report: what the stock was worth and earned over
// time, from the four reports of the store (stock_at, sales_report,
// slow_movers, stock_ageing), with the stock value at each month end and the
// sales and margin by month as charts; on paper and as CSV through the
// report's own commands. The arithmetic and drawings are in
// rules/insights.js.

import { cur, state } from '../state.js';
import { errorText, esc, money, num } from '../rules/format.js';
import { t, tc } from '../rules/i18n.js';
import { dateLocale } from '../rules/region.js';
import { localDay, localTime } from '../rules/journal-period.js';
import { $, attempt, closeSidebarMobile, showToast, statCard, typedNumber } from '../ui/ui.js';
import { filtered, renderList } from './item-list.js';
import { mayLeaveView, showView } from '../ui/current-view.js';
import { barChartSvg, bucketLabel, insightsForPaper, lastMonths, salesByCategory } from '../rules/insights.js';

// What the person chose, kept while the page is open.
const chosen = { from: '', to: '', slowDays: 90, stockDate: '' };
// The figures last drawn, for paper and CSV.
let shown = null;

const monthStart = (now) => localDay(new Date(now.getFullYear(), now.getMonth(), 1));

async function readAll(now) {
  const months = lastMonths(now, 12, state.language);
  const ask = (command) => command().then((value) => ({ value }), (error) => ({ error: errorText(error) || String(error) }));
  const reads = [
    ask(() => DB.stockAt(chosen.stockDate)),
    ask(() => DB.salesReport(chosen.from, chosen.to)),
    ask(() => DB.slowMovers(chosen.slowDays)),
    ask(() => DB.stockAgeing()),
    ask(() => DB.stockValues(months.map((mo) => mo.to))),
    ...months.map((mo) => ask(() => DB.salesReport(mo.from, mo.to))),
  ];
  const got = await Promise.all(reads);
  const failed = got.find((g) => g.error !== undefined);
  if (failed) return { error: failed.error };
  const [stock, sales, slow, ageing, ends] = got.slice(0, 5).map((g) => g.value);
  const sold = got.slice(5).map((g) => g.value);
  return {
    stock,
    sales,
    slow,
    ageing,
    months: months.map((mo, i) => ({
      label: mo.label,
      value: ends[i].total_value,
      revenue: sold[i].totals.revenue,
      margin: sold[i].totals.margin,
    })),
  };
}

export async function showInsights() {
  showView('insights', { redraw: showInsights });
  state.currentId = null;
  renderList(filtered());
  closeSidebarMobile();
  const now = new Date();
  if (!chosen.from) chosen.from = monthStart(now);
  if (!chosen.to) chosen.to = localDay(now);
  if (!chosen.stockDate) chosen.stockDate = localDay(new Date(now.getFullYear(), 0, 0));
  const main = $('mainArea');
  if (!main.querySelector('.insights')) {
    main.innerHTML = `<div class="insights">${headMarkup()}<div class="report-empty">${esc(t('Loading…'))}</div></div>`;
  }
  const data = await readAll(now);
  if (state.view !== 'insights') return;
  if (data.error) {
    showToast(t(data.error));
    return;
  }
  shown = { ...data, salesFrom: chosen.from, salesTo: chosen.to, slowDays: chosen.slowDays, stockDate: chosen.stockDate };
  main.innerHTML = `<div class="insights">${headMarkup()}${bodyMarkup(shown)}</div>`;
}

function headMarkup() {
  const button = (action, text) => `<button class="btn btn-secondary btn-sm" data-action="${action}">${esc(text)}</button>`;
  return (
    `<div class="report-head"><div class="report-title">${esc(t('Insights'))}</div>` +
    '<div class="report-actions">' +
    button('showReport', t('Report')) +
    button('exportInsights', t('Export CSV…')) +
    button('printInsights', t('Print…')) +
    '</div></div>'
  );
}

function bodyMarkup(d) {
  const m = (v) => money(v, cur(), state.language);
  let html =
    '<div class="stat-row stat-row--three">' +
    statCard(m(d.months[d.months.length - 1].value), t('Stock value today')) +
    statCard(m(d.sales.totals.revenue), t('Sales in the period')) +
    statCard(m(d.sales.totals.margin), t('Margin in the period'), d.sales.totals.margin < 0 ? 'alert' : '') +
    '</div>';
  if (d.stock.costs_from) {
    const note = t('Costs are recorded from {date}; movements before then count at the unit cost each item had then.', {
      date: localTime(d.stock.costs_from, state.language),
    });
    html += `<p class="muted insights__note">${esc(note)}</p>`;
  }
  const labels = d.months.map((x) => x.label);
  const sales = t('Sales');
  const margin = t('Margin');
  const heading = (text) => `<h2>${esc(text)}</h2>`;
  const empty = (text) => `<div class="report-empty">${esc(text)}</div>`;
  html +=
    `<div class="form-card">${heading(t('Stock value at month end'))}<div id="chartStockValue" class="insight-chart">` +
    barChartSvg(labels, [{ name: t('Stock value'), cls: 'insight-chart__bar--value', values: d.months.map((x) => x.value) }], m) +
    '</div></div>' +
    `<div class="form-card">${heading(t('Sales and margin by month'))}<div id="chartSales" class="insight-chart">` +
    barChartSvg(
      labels,
      [
        { name: sales, cls: 'insight-chart__bar--sales', values: d.months.map((x) => x.revenue) },
        { name: margin, cls: 'insight-chart__bar--margin', values: d.months.map((x) => x.margin) },
      ],
      m,
    ) +
    `<div class="insight-chart__key"><span class="insight-chart__swatch insight-chart__bar--sales"></span>${esc(sales)} ` +
    `<span class="insight-chart__swatch insight-chart__bar--margin"></span>${esc(margin)}</div></div></div>`;

  // TRANSLATORS: the first and the last day of a period.
  const from = esc(tc('first day', 'From'));
  const to = esc(tc('last day', 'To'));
  const total = esc(t('Total'));
  html +=
    `<div class="form-card">${heading(sales)}<div class="insights__pick">` +
    `<label>${from} <input id="insFrom" type="date" value="${esc(d.salesFrom)}" data-change="insightsChoice"></label>` +
    `<label>${to} <input id="insTo" type="date" value="${esc(d.salesTo)}" data-change="insightsChoice"></label></div>`;
  const figures = [t('Revenue'), t('Cost'), margin];
  html += d.sales.rows.length
    ? table(
        [t('Category'), t('Units'), ...figures],
        salesByCategory(d.sales.rows).map((g) => [esc(g.key), num(g.units, state.language), m(g.revenue), m(g.cost), m(g.margin)]),
        [total, num(d.sales.totals.units, state.language), m(d.sales.totals.revenue), m(d.sales.totals.cost), m(d.sales.totals.margin)],
        'insSalesByCategory',
      ) +
      table(
        [t('Item'), t('Units'), ...figures],
        d.sales.rows.map((r) => [esc(r.name), num(r.units, state.language), m(r.revenue), m(r.cost), m(r.margin)]),
        null,
        'insSales',
      )
    : empty(t('No sales in this period.'));
  html += '</div>';

  const days = `<input id="insDays" type="text" inputmode="numeric" value="${Number(d.slowDays)}" data-change="insightsChoice">`;
  const never = esc(t('Never'));
  html +=
    `<div class="form-card">${heading(t('Slow movers'))}<div class="insights__pick">` +
    // TRANSLATORS: {days} is a field where the number of days is typed.
    `<label>${fillField(t('No sale in {days} days'), 'days', days)}</label></div>`;
  html += d.slow.length
    ? table(
        [t('Item'), t('On hand'), t('Value'), t('Last sale')],
        d.slow.map((r) => [esc(r.name), num(r.quantity, state.language), m(r.value), r.last_sale ? esc(localTime(r.last_sale, state.language)) : never]),
        null,
        'insSlow',
      )
    : empty(t('Everything in stock has sold in that time.'));
  html += '</div>';

  html +=
    `<div class="form-card">${heading(t('Stock ageing'))}` +
    table(
      [t('Days since it came in'), t('Units'), t('Value')],
      d.ageing.buckets.map((b) => [esc(bucketLabel(b)), num(b.quantity, state.language), m(b.value)]),
      [total, '', m(d.ageing.total_value)],
      'insAgeing',
    ) +
    '</div>';

  const date = `<input id="insStockDate" type="date" value="${esc(d.stockDate)}" data-change="insightsChoice">`;
  html +=
    `<div class="form-card">${heading(t('Stock at a date'))}<div class="insights__pick">` +
    // TRANSLATORS: {date} is a field where a day is picked: the stock at the end of that day.
    `<label>${fillField(t('End of {date}'), 'date', date)}</label>` +
    `<strong class="insights__total">${m(d.stock.total_value)}</strong></div>`;
  html += d.stock.rows.length
    ? table(
        [t('Item'), t('Quantity'), t('Unit cost'), t('Value')],
        d.stock.rows.map((r) => [esc(r.name), num(r.quantity, state.language), m(r.unit_cost), m(r.value)]),
        null,
        'insStock',
      )
    : empty(t('No stock on that day.'));
  return html + '</div>';
}

// A translated label with a field in it: the words escaped, the field's
// markup put where the language puts {name}.
function fillField(text, name, field) {
  return text
    .split(`{${name}}`)
    .map((part) => esc(part))
    .join(field);
}

// A table of the report's look: the first column text, the others figures.
function table(heads, rows, total, id) {
  let html =
    `<table id="${id}" class="cat-table"><thead><tr>` +
    heads.map((h, i) => `<th${i ? ' class="r"' : ''}>${esc(h)}</th>`).join('') +
    '</tr></thead><tbody>';
  for (const r of rows) html += '<tr>' + r.map((c, i) => `<td${i ? ' class="r"' : ''}>${c}</td>`).join('') + '</tr>';
  if (total) html += '<tr class="insights__total-row">' + total.map((c, i) => `<td${i ? ' class="r"' : ''}>${c}</td>`).join('') + '</tr>';
  return html + '</tbody></table>';
}

// A changed period, number of days or date: the view is read and drawn again.
function choose() {
  const from = $('insFrom').value;
  const to = $('insTo').value;
  const days = typedNumber($('insDays').value);
  const date = $('insStockDate').value;
  if (!from || !to || !date || !(Number.isInteger(days) && days >= 1)) {
    showToast(t('Choose the days, and a whole number of days of at least 1'));
    return;
  }
  Object.assign(chosen, { from, to, slowDays: days, stockDate: date });
  showInsights();
}

function paper() {
  const date = new Date().toLocaleDateString(dateLocale(state.language), { dateStyle: 'long' });
  return insightsForPaper(shown, cur(), date, state.language);
}

async function printInsights() {
  if (!shown) return;
  const got = await attempt(() => DB.printReport(paper()), (text) => text || t('Could not print'));
  if (got && got.value === 'printed') showToast(t('Insights sent to the printer'));
}

async function exportInsights() {
  if (!shown) return;
  const got = await attempt(() => DB.exportReportCsv(paper()), (text) => text || t('Could not export'));
  if (got && got.value) showToast(t('Saved: {path}', { path: got.value }));
}

export const actions = {
  showInsights: () => mayLeaveView() && showInsights(),
  insightsChoice: choose,
  printInsights,
  exportInsights,
};
