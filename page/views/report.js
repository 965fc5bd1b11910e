// The inventory report in the main area, drawn from the item list as last
// loaded; its figures come from summarize (report-summary.js).

import { cur, state } from '../state.js';
import { dateLocale } from '../rules/region.js';
import { esc, money, num, status } from '../rules/format.js';
import { t, tc } from '../rules/i18n.js';
import { $, attempt, closeSidebarMobile, showToast, statCard } from '../ui/ui.js';
import { filtered, renderList } from './item-list.js';
import { mountVirtualList } from '../ui/virtual-list.js';
import { mayLeaveView, showView } from '../ui/current-view.js';
import { summarize } from '../rules/report-summary.js';
import { reportForPaper, summaryFigures } from '../rules/report-print.js';

export function showReport() {
  showView('report', { redraw: showReport });
  state.currentId = null;
  renderList(filtered());
  closeSidebarMobile();

  const s = summarize(state.items);
  const m = (v) => money(v, cur(), state.language);
  const f = summaryFigures(s, cur(), state.language);
  const button = (action, text) => `<button class="btn btn-secondary btn-sm" data-action="${action}">${esc(text)}</button>`;
  let html =
    `<div class="report-head"><div class="report-title">${esc(t('Inventory report'))}</div>` +
    '<div class="report-actions">' +
    button('showInsights', t('Insights')) +
    button('openReceiveModal', t('Receive stock')) +
    button('exportCSV', t('Export CSV')) +
    button('printReport', t('Print…')) +
    '</div></div>' +
    '<div class="stat-row">' +
    statCard(f.cost, t('Stock value (cost)')) +
    statCard(f.retail, t('Retail value')) +
    statCard(f.profit, t('Potential profit')) +
    statCard(f.products, t('Products')) +
    '</div>' +
    '<div class="stat-row stat-row--three">' +
    statCard(f.units, t('Units on hand')) +
    statCard(f.low, t('Low stock')) +
    statCard(f.out, t('Out of stock'), s.out > 0 ? 'alert' : '') +
    '</div>';

  html += `<div class="form-card"><h2>${esc(t('Value by category'))}</h2>`;
  if (s.products) {
    html +=
      '<table class="cat-table"><thead><tr>' +
      `<th>${esc(t('Category'))}</th><th class="c">${esc(t('Items'))}</th><th class="c">${esc(t('Units'))}</th>` +
      `<th class="r">${esc(t('Cost value'))}</th><th class="r">${esc(t('Retail value'))}</th></tr></thead><tbody>`;
    for (const g of s.categories) {
      html +=
        `<tr><td class="cat-table__key">${esc(g.key)}</td><td class="c muted">${num(g.count, state.language)}</td>` +
        `<td class="c muted">${num(g.units, state.language)}</td><td class="r">${m(g.cost)}</td>` +
        `<td class="r">${m(g.retail)}</td></tr>`;
    }
    html += '</tbody></table>';
  } else {
    html += `<div class="report-empty">${esc(t('No items yet.'))}</div>`;
  }
  html += '</div>';

  const reorder = s.reorder;
  html += `<div class="form-card"><h2>${esc(t('Needs reordering ({n})', { n: f.reorder }))}</h2>`;
  html += reorder.length
    ? `<div id="reorderList" class="reorder-list" tabindex="0" role="listbox" aria-label="${esc(t('Needs reordering'))}"></div>`
    : `<div class="well-stocked">✓ ${esc(t('Everything is well stocked.'))}</div>`;
  html += '</div>';

  const main = $('mainArea');
  main.innerHTML = html;
  if (reorder.length) {
    mountVirtualList(main, $('reorderList'), reorder.length, (i) => reorderRowMarkup(reorder[i]));
  }
}

// An item's stock status in a word.
function statusWord(st) {
  if (st === 'out') return tc('stock status', 'Out');
  if (st === 'low') return tc('stock status', 'Low');
  return tc('stock status', 'OK');
}

function reorderRowMarkup(it) {
  const st = status(it);
  const supplier = it.supplier ? ` <span class="reorder-supplier">· ${esc(it.supplier)}</span>` : '';
  return (
    `<div class="log-row reorder-row" role="option" data-action="loadItem" data-id="${Number(it.id)}">` +
    `<span class="reorder-name">${esc(it.name)}${supplier}</span>` +
    // TRANSLATORS: a reorder line's state: "Low · 3 on hand".
    `<span class="reorder-state ${st}">${esc(t('{status} · {n} on hand', { status: statusWord(st), n: num(it.quantity, state.language) }))}</span>` +
    '</div>'
  );
}

// The report on paper through the print dialog, drawn by the core with the
// business's name and logo, the date and page numbers.
async function printReport() {
  const date = new Date().toLocaleDateString(dateLocale(state.language), { dateStyle: 'long' });
  const report = reportForPaper(summarize(state.items), cur(), date, state.language);
  const got = await attempt(() => DB.printReport(report), (text) => text || t('Could not print the report'));
  if (got && got.value === 'printed') showToast(t('Report sent to the printer'));
}

export const actions = { showReport: () => mayLeaveView() && showReport(), printReport };
