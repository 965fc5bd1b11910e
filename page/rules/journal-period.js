// The journal's periods and the times it shows: pure, no DOM. The store
// keeps UTC texts, "YYYY-MM-DD HH:MM:SS"; the person sees and chooses the
// local clock's days. A period of local days is asked of the store as the
// UTC times of its bounds, both included; weeks start on Monday.

import { dateLocale, regionDateTime } from './region.js';
import { esc, reasonText } from './format.js';
import { t } from './i18n.js';

const pad = (n) => String(n).padStart(2, '0');

// A Date as the store writes times: UTC, "YYYY-MM-DD HH:MM:SS".
export function utcText(date) {
  return (
    `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())} ` +
    `${pad(date.getUTCHours())}:${pad(date.getUTCMinutes())}:${pad(date.getUTCSeconds())}`
  );
}

// The store's UTC text as a Date (null for anything else).
export function fromStoreTime(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})/.exec(String(text));
  if (!m) return null;
  const [y, mo, d, h, mi, s] = m.slice(1).map(Number);
  return new Date(Date.UTC(y, mo - 1, d, h, mi, s));
}

// A stored time on the local clock, "YYYY-MM-DD HH:MM" (in another
// interface language the region's form, "10.03.2026, 14:05"); anything that
// is no stored time as it stands.
export function localTime(text, language = 'en') {
  const at = fromStoreTime(text);
  if (!at) return String(text ?? '');
  const regional = regionDateTime(at, language);
  if (regional) return regional;
  return (
    `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())} ` +
    `${pad(at.getHours())}:${pad(at.getMinutes())}`
  );
}

// A local day of a Date, "YYYY-MM-DD".
export const localDay = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

// A local day of a Date as the person reads dates: "2026-03-10" in English,
// the region's form elsewhere ("10.03.2026" in German).
export function regionDay(date, language = 'en') {
  const locale = dateLocale(language);
  if (!locale) return localDay(date);
  return new Intl.DateTimeFormat(locale, { year: 'numeric', month: '2-digit', day: '2-digit' }).format(date);
}

// A stored time's local day as the person reads dates; anything that is no
// stored time as it stands.
export function localDate(text, language = 'en') {
  const at = fromStoreTime(text);
  return at ? regionDay(at, language) : String(text ?? '');
}

// The periods the journal offers: [key, label].
export function periods() {
  return [
    ['all', t('All time')],
    ['today', t('Today')],
    ['week', t('This week')],
    ['month', t('This month')],
    ['lastMonth', t('Last month')],
    ['year', t('This year')],
    // TRANSLATORS: a period between two dates the user picks.
    ['range', t('From–to')],
  ];
}

// The store's bounds of the local days from and to ("YYYY-MM-DD", either
// may be ''): from the first one's midnight to the last second of the other.
export function dayRange(from, to) {
  const start = (day) => {
    const [y, m, d] = day.split('-').map(Number);
    return new Date(y, m - 1, d);
  };
  const range = { from: '', to: '' };
  if (from) range.from = utcText(start(from));
  if (to) {
    const end = start(to);
    end.setDate(end.getDate() + 1);
    range.to = utcText(new Date(end.getTime() - 1000));
  }
  return range;
}

// The local days a period covers on the day of now (a Date): { from, to }
// as "YYYY-MM-DD", '' where open.
export function periodDays(period, now) {
  const y = now.getFullYear();
  const m = now.getMonth();
  const d = now.getDate();
  const day = (yy, mm, dd) => localDay(new Date(yy, mm, dd));
  const today = day(y, m, d);
  switch (period) {
    case 'today':
      return { from: today, to: today };
    case 'week':
      return { from: day(y, m, d - ((now.getDay() + 6) % 7)), to: today };
    case 'month':
      return { from: day(y, m, 1), to: today };
    case 'lastMonth':
      return { from: day(y, m - 1, 1), to: day(y, m, 0) };
    case 'year':
      return { from: day(y, 0, 1), to: today };
    default:
      return { from: '', to: '' };
  }
}

// What the store is asked for a period on the day of now: the UTC bounds of
// its local days.
export function periodRange(period, now) {
  const days = periodDays(period, now);
  return dayRange(days.from, days.to);
}

// What a movement row shows of its reversal: the movement it reverses, the
// movement that reversed it, or else the "Reverse…" button that runs action
// with the movement's id.
export function reversalMarkup(row, action) {
  // TRANSLATORS: {id} is a movement's number, shown as "#12".
  if (row.reverses != null) return `<span class="muted">${esc(t('reverses #{id}', { id: Number(row.reverses) }))}</span>`;
  if (row.reversed_by != null) return `<span class="muted">${esc(t('reversed by #{id}', { id: Number(row.reversed_by) }))}</span>`;
  return (
    `<button type="button" class="btn btn-secondary btn-sm" data-action="${action}" ` +
    `data-id="${Number(row.id)}">${esc(t('Reverse…'))}</button>`
  );
}

// The question before a reversal: a delivery's names the unit cost that stays.
export function reverseQuestion(row, moneyText) {
  const change = Number(row.change) || 0;
  const shown = (change > 0 ? '+' : '') + change;
  const values = { id: row.id, change: shown, name: row.name, reason: reasonText(row.reason) };
  // The store's reason for a delivery starts with this word whatever the language.
  if (change > 0 && /^Received\b/.test(String(row.reason))) {
    values.cost = moneyText(row.item_unit_cost);
    // TRANSLATORS: {change} is the movement's signed quantity, {reason} its reason as stored.
    return t('Reverse movement #{id} ({change} {name}: {reason})? The unit cost stays {cost}.', values);
  }
  return t('Reverse movement #{id} ({change} {name}: {reason})?', values);
}
