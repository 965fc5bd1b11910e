// The journal's date ranges: pure, no DOM. Dates are the store's UTC days,
// YYYY-MM-DD, both ends included; weeks start on Monday.

const iso = (d) => d.toISOString().slice(0, 10);
const utcDay = (y, m, d) => new Date(Date.UTC(y, m, d));

export const PERIODS = [
  ['all', 'All time'],
  ['today', 'Today'],
  ['week', 'This week'],
  ['month', 'This month'],
  ['lastMonth', 'Last month'],
  ['year', 'This year'],
  ['range', 'From–to'],
];

// { from, to } for a period on the day of now (a Date); '' where open.
export function periodRange(period, now) {
  const y = now.getUTCFullYear();
  const m = now.getUTCMonth();
  const d = now.getUTCDate();
  const today = iso(utcDay(y, m, d));
  switch (period) {
    case 'today':
      return { from: today, to: today };
    case 'week': {
      const back = (now.getUTCDay() + 6) % 7;
      return { from: iso(utcDay(y, m, d - back)), to: today };
    }
    case 'month':
      return { from: iso(utcDay(y, m, 1)), to: today };
    case 'lastMonth':
      return { from: iso(utcDay(y, m - 1, 1)), to: iso(utcDay(y, m, 0)) };
    case 'year':
      return { from: iso(utcDay(y, 0, 1)), to: today };
    default:
      return { from: '', to: '' };
  }
}

// What a movement row shows of its reversal: the movement it reverses, the
// movement that reversed it, or else the "Reverse…" button that runs action
// with the movement's id.
export function reversalMarkup(row, action) {
  if (row.reverses != null) return `<span class="muted">reverses #${Number(row.reverses)}</span>`;
  if (row.reversed_by != null) return `<span class="muted">reversed by #${Number(row.reversed_by)}</span>`;
  return (
    `<button type="button" class="btn btn-secondary btn-sm" data-action="${action}" ` +
    `data-id="${Number(row.id)}">Reverse…</button>`
  );
}

// The question before a reversal: a delivery's names the unit cost that stays.
export function reverseQuestion(row, moneyText) {
  const change = Number(row.change) || 0;
  const shown = (change > 0 ? '+' : '') + change;
  let text = `Reverse movement #${row.id} (${shown} ${row.name}: ${row.reason})?`;
  if (change > 0 && /^Received\b/.test(String(row.reason))) {
    text += ` The unit cost stays ${moneyText(row.unit_cost)}.`;
  }
  return text;
}
