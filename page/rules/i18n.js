// The interface's words in the shop's language. Every text a user sees is
// written in English where it is used and passed through t() (or tn() when
// it counts something, tc() when the same English means two things); the
// English text is the key into the language's catalog, as in gettext, and
// a text the catalog lacks shows in English. The catalogs are made from the
// translators' .po files (po/) and come from the core with the language.
//
// Values go into a text by name, never by joining pieces, so that each
// language can put them where its sentence wants them:
//   t('Saved {name}', { name: item.name })
//   tn('{n} item', '{n} items', count)          // {n} is the count itself
//   tc('verb', 'Order')                          // msgctxt "verb"

// How many plural forms each language has and which one a count takes
// (gettext's Plural-Forms; the .po headers say the same): French and
// Brazilian Portuguese say "0 article", the others "0 items".
const PLURAL = Object.freeze({
  en: (n) => (n === 1 ? 0 : 1),
  de: (n) => (n === 1 ? 0 : 1),
  es: (n) => (n === 1 ? 0 : 1),
  it: (n) => (n === 1 ? 0 : 1),
  nl: (n) => (n === 1 ? 0 : 1),
  fr: (n) => (n > 1 ? 1 : 0),
  'pt-BR': (n) => (n > 1 ? 1 : 0),
});

// gettext joins a context to its text with this character.
const CONTEXT_MARK = '\u0004';

let current = { language: 'en', texts: Object.create(null) };

// Takes a language's catalog: texts maps each English text (with its
// context before CONTEXT_MARK, when it has one) to its translation, or to
// the list of plural forms for a counted text (keyed by the singular).
export function setCatalog(language, texts) {
  const own = Object.create(null);
  for (const [key, value] of Object.entries(texts || {})) own[key] = value;
  current = { language: Object.hasOwn(PLURAL, language) ? language : 'en', texts: own };
}

export function catalogLanguage() {
  return current.language;
}

// Puts named values into a text: "{name}" becomes values.name; a brace
// with no such value stays as it is, so a slip shows rather than vanishes.
export function fill(text, values) {
  if (!values) return text;
  return text.replace(/\{([A-Za-z_][A-Za-z0-9_]*)\}/gu, (whole, name) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}

function found(key) {
  const value = current.texts[key];
  return typeof value === 'string' && value !== '' ? value : null;
}

export function t(text, values) {
  return fill(found(text) ?? text, values);
}

export function tc(context, text, values) {
  return fill(found(context + CONTEXT_MARK + text) ?? text, values);
}

export function tn(one, other, n, values) {
  const forms = current.texts[one];
  const all = { n, ...values };
  if (Array.isArray(forms)) {
    const form = forms[PLURAL[current.language](Math.abs(n))];
    if (typeof form === 'string' && form !== '') return fill(form, all);
  }
  return fill(n === 1 ? one : other, all);
}

// The words of the page for a language that has none: the English keys.
export function hasText(text) {
  return found(text) !== null || Array.isArray(current.texts[text]);
}
