// The interface language on screen: the region's numbers (state.language),
// the catalog every t() reads (rules/i18n.js) and the static HTML
// (translate-dom.js). The views draw themselves again afterwards (their
// callers redraw the current view); what is drawn outside any view from
// code (the top bar's count mark) listens with onLanguage.

import { catalogLanguage, setCatalog } from '../rules/i18n.js';
import { setLanguage, state } from '../state.js';
import { rememberEnglish, translateDom } from './translate-dom.js';

let started = false;
const listeners = [];

// listener() runs each time a language is shown, once its words are in.
export function onLanguage(listener) {
  listeners.push(listener);
}

// Once, before anything is drawn: the English of the page's HTML.
export function rememberPageEnglish() {
  if (started) return;
  started = true;
  rememberEnglish(document.body);
}

// Whether showing language needs its catalog from the program (English has
// none; the one shown now is there already).
export function needsTexts(language) {
  return language !== 'en' && language !== catalogLanguage();
}

// Shows language, asking interfaceTexts (DB.interfaceTexts) for its
// catalog when it needs one; nothing happens for the language shown now.
export async function useLanguage(language, interfaceTexts) {
  if (language === catalogLanguage() && language === state.language) return;
  showLanguage(language, needsTexts(language) ? (await interfaceTexts(language)).texts : {});
}

// Shows language with its catalog's texts (interface_texts' answer's texts;
// nothing for English).
export function showLanguage(language, texts) {
  setLanguage(language);
  setCatalog(language, texts || {});
  translateDom();
  for (const listener of listeners) listener();
}
