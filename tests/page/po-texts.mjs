// A language's texts as the page's catalog holds them, read from its .po
// file (po/), for tests that run a rule in that language.
import { readFileSync } from 'node:fs';
import { setCatalog } from '../../page/rules/i18n.js';

const FILE = { de: 'de', fr: 'fr', es: 'es', it: 'it', nl: 'nl', 'pt-BR': 'pt_BR' };

// gettext's strings: quoted, with C escapes, continued on the next lines.
function readPo(text) {
  const texts = {};
  let entry = null;
  let last = null;
  const finish = () => {
    if (entry && entry.msgid) {
      const key = entry.msgctxt !== undefined ? `${entry.msgctxt}\u0004${entry.msgid}` : entry.msgid;
      texts[key] = entry.msgid_plural !== undefined ? entry.forms : entry.msgstr;
    }
    entry = null;
  };
  for (const line of text.split('\n')) {
    const m = /^(msgctxt|msgid|msgid_plural|msgstr|msgstr\[(\d+)\]) (".*")$/u.exec(line);
    const more = /^(".*")$/u.exec(line);
    if (m) {
      if ((m[1] === 'msgctxt' || m[1] === 'msgid') && entry && entry.msgstr !== undefined) finish();
      if ((m[1] === 'msgctxt' || m[1] === 'msgid') && entry && entry.forms.length) finish();
      entry = entry || { forms: [] };
      const value = JSON.parse(m[3]);
      if (m[2] !== undefined) {
        entry.forms[Number(m[2])] = value;
        last = (v) => (entry.forms[Number(m[2])] += v);
      } else {
        entry[m[1]] = value;
        const key = m[1];
        last = (v) => (entry[key] += v);
      }
    } else if (more && last) {
      last(JSON.parse(more[1]));
    } else if (line.trim() === '') {
      finish();
      last = null;
    }
  }
  finish();
  return texts;
}

export function poTexts(language) {
  return readPo(readFileSync(new URL(`../../po/${FILE[language]}.po`, import.meta.url), 'utf8'));
}

export const TRANSLATED = Object.keys(FILE);

// Runs fn with the language's catalog in place, then English again.
export function inLanguage(language, fn) {
  setCatalog(language, poTexts(language));
  try {
    return fn();
  } finally {
    setCatalog('en', {});
  }
}
