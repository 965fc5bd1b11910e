// Puts the page's static HTML into the interface language. The English
// texts of page/index.html (text between tags, and the placeholder, title,
// aria-label and alt attributes) are the keys of the catalog, taken by
// tools/i18n/extract-html.mjs in the same way: spaces run together, a text
// with no letter left out, and nothing inside an element marked
// translate="no" (names, codes, the program's name).
//
// rememberEnglish keeps each such text with its English original once, at
// start, before any view draws; translateDom then shows each one in the
// language of the catalog (rules/i18n.js), again and again as the language
// changes, always from the English. What the views draw later is theirs,
// written through t(), and never touched here: a text or attribute that code
// has changed since it was last translated is left to that code.

import { t } from '../rules/i18n.js';

const ATTRIBUTES = ['placeholder', 'title', 'aria-label', 'alt'];
const LETTER = /\p{L}/u;

const texts = []; // { node, english, shown }
const attributes = []; // { element, name, english, shown }

// Text (3) and element (1) nodes; the rest (comments) hold no words.
function remember(node) {
  if (node.nodeType === 3) {
    if (LETTER.test(node.nodeValue)) texts.push({ node, english: node.nodeValue, shown: node.nodeValue });
    return;
  }
  if (node.nodeType !== 1) return;
  if (node.getAttribute('translate') === 'no') return;
  if (node.localName === 'script' || node.localName === 'style' || node.localName === 'title') return;
  for (const name of ATTRIBUTES) {
    const value = node.getAttribute(name);
    if (value !== null && LETTER.test(value)) attributes.push({ element: node, name, english: value, shown: value });
  }
  for (const child of node.childNodes) remember(child);
}

// Keeps the English of every text under root (the whole page at start; a
// test's own element).
export function rememberEnglish(root) {
  remember(root);
}

// The English text in the language: its words looked up as the template
// has them, the spaces around them kept.
function inLanguage(english) {
  const words = english.replace(/\s+/gu, ' ').trim();
  const shown = t(words);
  if (shown === words) return english;
  const lead = /^\s*/u.exec(english)[0];
  const trail = /\s*$/u.exec(english)[0];
  return lead + shown + trail;
}

// Shows every remembered text in the catalog's language (English when it
// lacks one).
export function translateDom() {
  for (const entry of texts) {
    if (entry.node.nodeValue !== entry.shown) continue;
    const shown = inLanguage(entry.english);
    if (shown !== entry.shown) entry.node.nodeValue = shown;
    entry.shown = shown;
  }
  for (const entry of attributes) {
    if (entry.element.getAttribute(entry.name) !== entry.shown) continue;
    const shown = inLanguage(entry.english);
    if (shown !== entry.shown) entry.element.setAttribute(entry.name, shown);
    entry.shown = shown;
  }
}
