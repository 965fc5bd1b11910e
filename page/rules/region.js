// Each interface language's region: how its people type and read numbers.
// The one table the page reads these from (money and dates follow it too);
// reading a typed number here is the only way a number field's text becomes
// a number, so that "2,5" in German is 2.5 and never 25, 0 or NaN.

export const LANGUAGES = Object.freeze(['en', 'de', 'fr', 'es', 'it', 'nl', 'pt-BR']);

// decimal: the decimal mark; group: the grouping mark written; groups: the
// grouping marks read (French writes a narrow no-break space, and people
// type a space or a no-break space for it); minGroup: the fewest digits
// before the decimal mark that are grouped (Spanish and Italian leave 1234 whole);
// money: where the symbol and the minus go, `S` the symbol, `-` the minus,
// `N` the figure (English keeps the program's own "$-4.50" and writes no
// grouping in money). The core's table (native/base/money.cpp) is the
// same; tests/cases/money-regions.tsv holds both to it.
const NBSP = '\u00A0';
export const REGIONS = Object.freeze({
  en: Object.freeze({ decimal: '.', group: ',', groups: [','], minGroup: 4, money: 'S-N', moneyGroup: '' }),
  de: Object.freeze({ decimal: ',', group: '.', groups: ['.'], minGroup: 4, money: `-N${NBSP}S` }),
  fr: Object.freeze({ decimal: ',', group: '\u202F', groups: [' ', NBSP, '\u202F'], minGroup: 4, money: `-N${NBSP}S` }),
  es: Object.freeze({ decimal: ',', group: '.', groups: ['.'], minGroup: 5, money: `-N${NBSP}S` }),
  it: Object.freeze({ decimal: ',', group: '.', groups: ['.'], minGroup: 5, money: `-N${NBSP}S` }),
  nl: Object.freeze({ decimal: ',', group: '.', groups: ['.'], minGroup: 4, money: `S${NBSP}-N` }),
  'pt-BR': Object.freeze({ decimal: ',', group: '.', groups: ['.'], minGroup: 4, money: `-S${NBSP}N` }),
});

export function region(language) {
  return Object.hasOwn(REGIONS, language) ? REGIONS[language] : REGIONS.en;
}

// A number as typed in the language's region, or NaN when the text is no
// number there: an optional minus, digits either plain or grouped in
// threes with one of the region's grouping marks ("1.234.567" in German,
// "1,234,567" in English, "1 234" in French; no group leads with 0), and the decimal mark with
// digits after it. So "1.234" is 1234 in German and 1.234 in English, and
// what fits neither ("2.5" in German, "2,5" in English, "1,2,3", "1e3",
// "12 kg") is refused. Blank is no number either.
export function readTyped(text, language) {
  const r = region(language);
  const t = String(text ?? '').trim();
  const m = /^([-+\u2212]?)(.*)$/su.exec(t);
  const negative = m[1] === '-' || m[1] === '\u2212';
  const body = m[2];
  const at = body.indexOf(r.decimal);
  const whole = at < 0 ? body : body.slice(0, at);
  const fraction = at < 0 ? '' : body.slice(at + 1);
  if (!/^\d*$/u.test(fraction)) return NaN;
  if (whole === '' && fraction === '') return NaN;
  let digits = whole;
  if (!/^\d*$/u.test(whole)) {
    const mark = r.groups.find((g) => whole.includes(g));
    if (mark === undefined) return NaN;
    const parts = whole.split(mark);
    if (!/^[1-9]\d{0,2}$/u.test(parts[0]) || !parts.slice(1).every((p) => /^\d{3}$/u.test(p))) return NaN;
    digits = parts.join('');
  }
  const n = Number(`${digits || '0'}.${fraction || '0'}`);
  if (!Number.isFinite(n)) return NaN;
  return negative ? -n : n;
}

// A number written for a field of the region, without grouping, so that
// readTyped reads it back: 2.5 is "2,5" in German. JavaScript's own text
// is the shortest one that reads back.
export function fieldText(v, language) {
  const text = String(Number(v) || 0);
  const r = region(language);
  return r.decimal === '.' ? text : text.replace('.', r.decimal);
}

// Digits before the decimal mark grouped in threes with mark, from the
// region's fewest grouped digits on.
function grouped(digits, mark, minGroup) {
  if (!mark || digits.length < minGroup) return digits;
  let out = '';
  for (let i = 0; i < digits.length; i++) {
    if (i > 0 && (digits.length - i) % 3 === 0) out += mark;
    out += digits[i];
  }
  return out;
}

// A figure of JavaScript's fixed form ("-1234.50") written the region's way:
// grouped (unless group is given, '' for none), its own decimal mark.
// Answers the figure without its sign, and whether it had one.
function regionFigure(fixed, r, group = r.group) {
  const negative = fixed.startsWith('-');
  const [whole, fraction] = (negative ? fixed.slice(1) : fixed).split('.');
  const figure = grouped(whole, group, r.minGroup) + (fraction === undefined ? '' : r.decimal + fraction);
  return { negative, figure };
}

// An amount as the region writes it: symbol is the currency's symbol,
// fixed the amount's figure in JavaScript's fixed form with its places.
export function moneyIn(fixed, symbol, language) {
  const r = region(language);
  const { negative, figure } = regionFigure(fixed, r, r.moneyGroup ?? r.group);
  return r.money.replace('-', negative ? '-' : '').replace('S', symbol).replace('N', figure);
}

// A quantity or figure rounded to two places, as the region writes it:
// grouped, without trailing zeros ("1.234,5" in German, "1,234.5" in English).
export function figureIn(v, language) {
  const r = region(language);
  let n = Math.round((Number(v) || 0) * 100) / 100;
  if (n === 0) n = 0;
  const fixed = n.toFixed(2).replace(/\.?0+$/u, '');
  const { negative, figure } = regionFigure(fixed, r);
  return (negative ? '-' : '') + figure;
}

// The locale whose CLDR forms the region's dates take; English keeps the
// page's own (the web view's) as it always has.
const LOCALES = Object.freeze({ de: 'de-DE', fr: 'fr-FR', es: 'es-ES', it: 'it-IT', nl: 'nl-NL', 'pt-BR': 'pt-BR' });

export function dateLocale(language) {
  return Object.hasOwn(LOCALES, language) ? LOCALES[language] : undefined;
}

// A moment on the local clock as the region writes a date and time
// ("10.03.2026, 14:05" in German); null in English, which keeps the
// program's own "2026-03-10 14:05".
export function regionDateTime(date, language) {
  const locale = dateLocale(language);
  if (!locale) return null;
  return new Intl.DateTimeFormat(locale, { year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit' }).format(date);
}
