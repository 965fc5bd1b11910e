// Page-wide rules: item status, the text forms of money and numbers, escaping,
// search matching and reading typed numbers. Pure functions with no DOM and
// no page state, so node runs them as they are (tests/page).

import { t, tc } from './i18n.js';
import { fieldText, figureIn, moneyIn } from './region.js';

export const SYM = Object.freeze({
  USD: '$',
  EUR: '€',
  GBP: '£',
  CAD: 'C$',
  AUD: 'A$',
  NGN: '₦',
  ZAR: 'R',
  KES: 'KSh',
  GHS: 'GH₵',
  XOF: 'CFA',
  INR: '₹',
  MXN: 'MX$',
  BRL: 'R$',
  JPY: '¥',
  PHP: '₱',
});

// The status as a word, in the interface's language when read.
export const STATUS_WORD = Object.freeze({
  get out() {
    return t('Out');
  },
  get low() {
    return t('Low');
  },
  get ok() {
    return t('OK');
  },
});

// A reason the program itself writes into a movement ("Stock count ·
// March", "Received · PO-0012", "Reversal of #41: Sale", "Undo: Import"),
// shown in the interface's language; a reason the user typed shows as
// typed, and the stored text never changes.
const OWN_REASONS = {
  'Stock count': () => tc('movement reason', 'Stock count'),
  Received: () => tc('movement reason', 'Received'),
  Import: () => tc('movement reason', 'Import'),
};

// The program's own reasons as stored whose words in the interface's
// language hold text (without regard to case), so that the journal finds a
// count by "Inventur" as by "Stock count". A stored word that already holds
// the text is left out: the text finds it by itself.
const OWN_PREFIXES = {
  'Reversal of #': () => t('Reversal of #{id}: {reason}'),
  'Undo: ': () => t('Undo: {reason}'),
};

export function ownReasonWords(text) {
  const typed = String(text ?? '').trim().toLocaleLowerCase();
  if (!typed) return [];
  const holds = (words) => words.toLocaleLowerCase().includes(typed);
  const found = Object.keys(OWN_REASONS).filter((stored) => holds(OWN_REASONS[stored]()));
  for (const [stored, shown] of Object.entries(OWN_PREFIXES)) {
    if (shown().split(/\{[a-z]+\}/u).some(holds)) found.push(stored);
  }
  return found.filter((stored) => !holds(stored));
}

export function reasonText(reason) {
  const text = String(reason ?? '');
  const reversal = /^Reversal of #(\d+): ([\s\S]*)$/u.exec(text);
  if (reversal) return t('Reversal of #{id}: {reason}', { id: reversal[1], reason: reasonText(reversal[2]) });
  const undo = /^Undo: ([\s\S]*)$/u.exec(text);
  if (undo) return t('Undo: {reason}', { reason: reasonText(undo[1]) });
  const [base, ...rest] = text.split(' \u00B7 ');
  return Object.hasOwn(OWN_REASONS, base) ? [OWN_REASONS[base](), ...rest].join(' \u00B7 ') : text;
}

export function status(it) {
  const q = Number(it.quantity) || 0;
  const l = Number(it.low_stock) || 0;
  if (q <= 0) return 'out';
  if (l > 0 && q <= l) return 'low';
  return 'ok';
}

export function sym(code) {
  if (!code) return '$';
  return Object.hasOwn(SYM, code) ? SYM[code] : code;
}

// toFixed rounds the exact binary value with ties away from zero and keeps the
// minus sign after the symbol, which is the form money figures are shown in
// (and on paper: tests/cases/money.tsv holds both sides to it); an amount
// that rounds to zero has no sign. code is the currency code (state's cur()
// on the page).
// language is the interface language, whose region places the symbol and
// groups the figure (rules/region.js); English is the form above.
export function money(v, code, language = 'en') {
  const n = Number(v) || 0;
  const fixed = n.toFixed(2);
  return moneyIn(fixed === '-0.00' ? '0.00' : fixed, sym(code), language);
}

// A quantity to two places at most, grouped the region's way.
export function num(v, language = 'en') {
  return figureIn(v, language);
}

// JavaScript's own number text is already the shortest one that reads back
// (with the region's decimal mark: "2,5" in German).
export function plain(v, language = 'en') {
  return fieldText(v, language);
}

export function esc(s) {
  if (s === undefined || s === null) return '';
  return String(s)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

export const lower = (s) => (s === undefined || s === null ? '' : String(s)).toLowerCase();

// q is the search text, already lower-cased.
export function matchesSearch(it, q) {
  return lower(it.name).includes(q) || lower(it.sku).includes(q) || lower(it.category).includes(q);
}

// The bridge rejects with the bare error text; anything else is a fault of
// the transport and shows its message.
export function errorText(e) {
  if (typeof e === 'string') return e;
  return (e && e.message) || '';
}

// An empty or blank text is no number here, unlike Number('') which is 0.
export function readNumber(text) {
  return String(text).trim() === '' ? NaN : Number(text);
}

// A number field's text as the item record takes it: empty or no number is 0.
export function numberOrZero(text) {
  return Number(text) || 0;
}
