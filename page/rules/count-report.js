// The report of an applied count: the differences it booked, kept after the
// count has gone, on paper (print_report) and as CSV (export_report_csv).
// Pure, so node tests it (tests/page).

import { money, plain } from './format.js';
import { t } from './i18n.js';

const right = (label, width = 1) => ({ label, right: true, width });
const left = (label, width = 1) => ({ label, right: false, width });

// Cents, without the float's noise (0.1 * 3 is 0.30000000000000004).
const cents = (v) => Math.round((Number(v) || 0) * 100) / 100 || 0;
// A quantity worked back from two others, without the float's noise.
const quantity = (v) => Math.round(v * 1e9) / 1e9 || 0;

// answer: apply_count's, whose lines are the booked ones ({id, counted,
// change, quantity, unit_cost}); byId: item id -> item, for names and SKUs;
// applied: when (a Date); reference: the count's reference as typed.
// Each line's expected is what the count was measured against: counted
// minus the change booked.
export function countReport(answer, byId, applied, reference) {
  const lines = ((answer && answer.lines) || []).map((line) => {
    const it = byId.get(Number(line.id));
    const counted = Number(line.counted) || 0;
    const change = Number(line.change) || 0;
    return {
      id: Number(line.id),
      // TRANSLATORS: an item deleted since it was counted, known by its number
      name: it ? String(it.name ?? '') : t('Item {id}', { id: line.id }),
      sku: it ? String(it.sku ?? '') : '',
      expected: quantity(counted - change),
      counted,
      change,
      value: cents(change * (Number(line.unit_cost) || 0)),
    };
  });
  return {
    applied,
    reference: String(reference ?? '').trim(),
    unchanged: Number(answer && answer.unchanged) || 0,
    lines,
    value: cents(lines.reduce((sum, line) => sum + line.value, 0)),
  };
}

const signed = (n, language = 'en') => (n > 0 ? '+' : '') + plain(n, language);

// The words of the report's date line: when it was applied (as dateText
// reads it) and its reference.
export function countReportDate(report, dateText) {
  return report.reference ? `${dateText} · ${report.reference}` : dateText;
}

// The columns of the differences, in the interface's language: on paper
// and in the CSV, which is a document for people, not one read back.
const diffColumns = () => [
  left(t('Item'), 3),
  left(t('SKU'), 1.5),
  right(t('Expected')),
  right(t('Counted')),
  right(t('Difference')),
  right(t('Value at cost'), 1.5),
];

// On paper: the totals, then every difference; code is the currency's,
// language the interface's (its region writes the figures).
export function countReportForPaper(report, code, dateText, language = 'en') {
  return {
    title: t('Stock count'),
    date: countReportDate(report, dateText),
    blocks: [
      {
        heading: t('Summary'),
        columns: [left(t('Figure'), 2), right(t('Value'))],
        rows: [
          [t('Lines with a difference'), String(report.lines.length)],
          [t('Lines counted without a difference'), String(report.unchanged)],
          [t('Difference at cost'), money(report.value, code, language)],
        ],
      },
      {
        heading: t('Differences booked'),
        columns: diffColumns(),
        rows: report.lines.map((l) => [
          l.name,
          l.sku,
          plain(l.expected, language),
          plain(l.counted, language),
          signed(l.change, language),
          money(l.value, code, language),
        ]),
      },
    ],
  };
}

// As CSV: the differences alone, numbers in their plain form, so a
// spreadsheet reads them as numbers.
export function countReportForCsv(report, dateText) {
  return {
    title: t('Stock count'),
    date: countReportDate(report, dateText),
    blocks: [
      {
        heading: t('Differences booked'),
        columns: diffColumns(),
        rows: report.lines.map((l) => [
          l.name,
          l.sku,
          plain(l.expected),
          plain(l.counted),
          plain(l.change),
          plain(l.value),
        ]),
      },
    ],
  };
}
