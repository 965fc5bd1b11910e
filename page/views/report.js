// The inventory report in the main area, drawn from the item list as last
// loaded; its figures come from summarize (report-summary.js).

import { cur, state } from '../state.js';
import { dateLocale } from '../rules/region.js';
import { STATUS_WORD, esc, money, num, status } from '../rules/format.js';
import { $, attempt, closeSidebarMobile, showToast, statCard } from '../ui/ui.js';
import { filtered, renderList } from './item-list.js';
import { mountVirtualList } from '../ui/virtual-list.js';
import { mayLeaveView, showView } from '../ui/current-view.js';
import { summarize } from '../rules/report-summary.js';
import { reportForPaper } from '../rules/report-print.js';

export function showReport() {
  showView('report', { redraw: showReport });
  state.currentId = null;
  renderList(filtered());
  closeSidebarMobile();

  const s = summarize(state.items);
  const m = (v) => money(v, cur(), state.language);
  let html =
    '<div class="report-head"><div class="report-title">Inventory report</div>' +
    '<div class="report-actions">' +
    '<button class="btn btn-secondary btn-sm" data-action="showInsights">Insights</button>' +
    '<button class="btn btn-secondary btn-sm" data-action="openReceiveModal">Receive stock</button>' +
    '<button class="btn btn-secondary btn-sm" data-action="exportCSV">Export CSV</button>' +
    '<button class="btn btn-secondary btn-sm" data-action="printReport">Print…</button>' +
    '</div></div>' +
    '<div class="stat-row">' +
    statCard(m(s.cost), 'Stock value (cost)') +
    statCard(m(s.retail), 'Retail value') +
    statCard(m(s.profit), 'Potential profit') +
    statCard(String(s.products), 'Products') +
    '</div>' +
    '<div class="stat-row stat-row--three">' +
    statCard(num(s.units, state.language), 'Units on hand') +
    statCard(String(s.low), 'Low stock') +
    statCard(String(s.out), 'Out of stock', s.out > 0 ? 'alert' : '') +
    '</div>';

  html += '<div class="form-card"><h2>Value by category</h2>';
  if (s.products) {
    html +=
      '<table class="cat-table"><thead><tr>' +
      '<th>Category</th><th class="c">Items</th><th class="c">Units</th>' +
      '<th class="r">Cost value</th><th class="r">Retail value</th></tr></thead><tbody>';
    for (const g of s.categories) {
      html +=
        `<tr><td class="cat-table__key">${esc(g.key)}</td><td class="c muted">${g.count}</td>` +
        `<td class="c muted">${num(g.units, state.language)}</td><td class="r">${m(g.cost)}</td>` +
        `<td class="r">${m(g.retail)}</td></tr>`;
    }
    html += '</tbody></table>';
  } else {
    html += '<div class="report-empty">No items yet.</div>';
  }
  html += '</div>';

  const reorder = s.reorder;
  html += `<div class="form-card"><h2>Needs reordering (${reorder.length})</h2>`;
  html += reorder.length
    ? '<div id="reorderList" class="reorder-list" tabindex="0" role="listbox" aria-label="Needs reordering"></div>'
    : '<div class="well-stocked">✓ Everything is well stocked.</div>';
  html += '</div>';

  const main = $('mainArea');
  main.innerHTML = html;
  if (reorder.length) {
    mountVirtualList(main, $('reorderList'), reorder.length, (i) => reorderRowMarkup(reorder[i]));
  }
}

function reorderRowMarkup(it) {
  const st = status(it);
  const supplier = it.supplier ? ` <span class="reorder-supplier">· ${esc(it.supplier)}</span>` : '';
  return (
    `<div class="log-row reorder-row" role="option" data-action="loadItem" data-id="${Number(it.id)}">` +
    `<span class="reorder-name">${esc(it.name)}${supplier}</span>` +
    `<span class="reorder-state ${st}">${STATUS_WORD[st]} · ${num(it.quantity, state.language)} on hand</span>` +
    '</div>'
  );
}

// The report on paper through the print dialog, drawn by the core with the
// business's name and logo, the date and page numbers.
async function printReport() {
  const date = new Date().toLocaleDateString(dateLocale(state.language), { dateStyle: 'long' });
  const report = reportForPaper(summarize(state.items), cur(), date, state.language);
  const got = await attempt(() => DB.printReport(report), (text) => text || 'Could not print the report');
  if (got && got.value === 'printed') showToast('Report sent to the printer');
}

export const actions = { showReport: () => mayLeaveView() && showReport(), printReport };
