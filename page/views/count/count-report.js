// The report of the count applied last, at the top of the count view while
// no other count is open: the differences booked, to print or save as CSV.

import { cur, state } from '../../state.js';
import { dateLocale } from '../../rules/region.js';
import { esc, money, plain } from '../../rules/format.js';
import { countReportForCsv, countReportForPaper } from '../../rules/count-report.js';
import { $, attempt, showToast } from '../../ui/ui.js';
import { count } from './count-session.js';
import { t, tn } from '../../rules/i18n.js';

const dateText = (at) => at.toLocaleString(dateLocale(state.language), { dateStyle: 'medium', timeStyle: 'short' });

function lineMarkup(l) {
  const cls = l.change > 0 ? ' pos' : l.change < 0 ? ' neg' : '';
  return (
    '<div class="count-row">' +
    `<div class="count-row__info"><div class="count-row__name">${esc(l.name)}</div>` +
    `<div class="count-row__meta">${l.sku ? esc(l.sku) : '—'}</div></div>` +
    `<span class="count-row__num">${plain(l.expected, state.language)}</span>` +
    `<span class="count-row__num">${plain(l.counted, state.language)}</span>` +
    `<span class="count-row__num count-diff${cls}">${l.change > 0 ? '+' : ''}${plain(l.change, state.language)}</span>` +
    `<span class="count-row__value">${esc(money(l.value, cur(), state.language))}</span>` +
    '</div>'
  );
}

// Draws the report, or nothing when there is none or a count is open.
export function drawCountReport() {
  const box = $('countReport');
  const report = count.lastReport;
  if (!report || count.isOpen()) {
    box.innerHTML = '';
    return;
  }
  const n = report.lines.length;
  const reference = report.reference ? ` · ${esc(report.reference)}` : '';
  box.innerHTML =
    '<div class="form-card count-report">' +
    '<div class="report-head"><div>' +
    `<h2 id="countReportTitle">${t('Count applied {date}', { date: esc(dateText(report.applied)) })}${reference}</h2>` +
    '<div class="count-started">' +
    tn(
      '{n} line with a difference · difference at cost {value}',
      '{n} lines with a difference · difference at cost {value}',
      n,
      { value: esc(money(report.value, cur(), state.language)) },
    ) +
    '</div></div>' +
    '<div class="report-actions">' +
    `<button class="btn btn-secondary btn-sm" data-action="printCountReport">${t('Print…')}</button>` +
    `<button class="btn btn-secondary btn-sm" data-action="exportCountReport">${t('Export CSV…')}</button>` +
    `<button class="btn btn-secondary btn-sm" data-action="closeCountReport">${t('Close report')}</button>` +
    '</div></div>' +
    (n
      ? '<div class="count-row count-row--head" aria-hidden="true">' +
        `<span class="count-row__info">${t('Item')}</span>` +
        `<span class="count-row__num">${t('Expected')}</span><span class="count-row__num">${t('Counted')}</span>` +
        `<span class="count-row__num count-diff">${t('Difference')}</span>` +
        `<span class="count-row__value">${t('Value at cost')}</span></div>` +
        `<div id="countReportLines" class="count-list">${report.lines.map(lineMarkup).join('')}</div>`
      : `<div class="count-empty">${t('Every line counted matched the stock.')}</div>`) +
    '</div>';
}

async function printCountReport() {
  const report = count.lastReport;
  if (!report) return;
  const paper = countReportForPaper(report, cur(), dateText(report.applied), state.language);
  const got = await attempt(() => DB.printReport(paper), (text) => text || t('Could not print the report'));
  if (got && got.value === 'printed') showToast(t('Report sent to the printer'));
}

async function exportCountReport() {
  const report = count.lastReport;
  if (!report) return;
  const table = countReportForCsv(report, dateText(report.applied));
  const got = await attempt(() => DB.exportReportCsv(table), (text) => text || t('Export failed'));
  if (got) showToast(got.value ? t('Saved: {path}', { path: got.value }) : t('Export cancelled'));
}

export const actions = {
  printCountReport,
  exportCountReport,
  closeCountReport: () => {
    count.lastReport = null;
    drawCountReport();
    $('countScan').focus();
  },
};
