'use strict';
// The page in the interface language: on start the page takes the
// language's catalog from the program (interface_texts) before anything is
// drawn, and a language chosen in the business dialog shows at once, with
// the core's fixed error texts in it. The static HTML's translator works on
// the real document: texts and the four attributes from their English each
// time, translate="no" left alone, and what code has drawn since left to it.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch, waitFor } = require('../lib/app');
const { Page } = require('../lib/page');

const SYSTEM = (lang) => ({ LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: lang });

// Each text of the program's catalog for language as the page's t() shows
// it, and how many there are.
async function catalogShown(app, language) {
  const { texts } = await app.ok('interface_texts', { language });
  const strings = Object.fromEntries(Object.entries(texts).filter(([, v]) => typeof v === 'string'));
  const shown = await app.inPage('rules/i18n.js', (m, keys) => ({
    language: m.catalogLanguage(),
    texts: Object.fromEntries(keys.map((k) => [k, m.t(k)])),
  }), Object.keys(strings));
  return { shown, strings };
}

test('the page speaks the language of the store, from start and as it is changed', async (t) => {
  const app = await launch({ extraEnv: SYSTEM('de_DE.UTF-8') });
  t.after(() => app.quit());
  const page = new Page(app);

  await t.test('on start the page reads the German catalog', async () => {
    const { shown, strings } = await catalogShown(app, 'de');
    assert.ok(Object.keys(strings).length >= 40, 'the German catalog has the core\'s texts');
    assert.equal(shown.language, 'de');
    assert.deepEqual(shown.texts, strings);
  });

  await t.test('French chosen in the business dialog shows at once, core errors included', async () => {
    // By what the buttons do: their words are the language's.
    await (await page.find('.topbar [data-action="openBizModal"]')).click();
    await app.script(() => {
      const select = document.getElementById('bizLanguage');
      select.value = 'fr';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await page.watchToasts();
    await (await page.find('#bizModal [data-action="saveBiz"]')).click();
    await waitFor(() => app.script(() => document.documentElement.lang === 'fr'), { what: 'French' });
    const { shown, strings } = await catalogShown(app, 'fr');
    assert.equal(shown.language, 'fr');
    assert.deepEqual(shown.texts, strings);
    // A fixed error of the core as the user reads it.
    const { texts } = await app.ok('interface_texts', { language: 'fr' });
    assert.ok(texts['Only your own label sheets can be removed'], 'the catalog has the error');
    await app.inPage('ui/ui.js', (m) => m.attempt(() => DB.deleteLabelSheet('no-such-sheet'), (text) => text));
    await page.toast(texts['Only your own label sheets can be removed']);
    // An error with a value in it comes as it is.
    await app.inPage('ui/ui.js', (m) => m.attempt(() => Promise.reject('Une valeur 7'), (text) => text));
    await page.toast('Une valeur 7');
  });

  await t.test('back to English: the catalog is empty and errors are English again', async () => {
    // By what the buttons do: their words are the language's.
    await (await page.find('.topbar [data-action="openBizModal"]')).click();
    await app.script(() => {
      const select = document.getElementById('bizLanguage');
      select.value = 'en';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await (await page.find('#bizModal [data-action="saveBiz"]')).click();
    await waitFor(() => app.script(() => document.documentElement.lang === 'en'), { what: 'English' });
    assert.equal(await app.inPage('rules/i18n.js', (m) => m.t('Only your own label sheets can be removed')), 'Only your own label sheets can be removed');
    assert.equal(await app.inPage('rules/i18n.js', (m) => m.catalogLanguage()), 'en');
  });
});

test('the static HTML is translated from its English, again and again', async (t) => {
  const app = await launch();
  t.after(() => app.quit());

  // A piece of HTML like the page's own, its English kept as the page keeps
  // the whole document's at start.
  await app.inPage('ui/translate-dom.js', (m) => {
    const probe = document.createElement('div');
    probe.id = 'i18nProbe';
    probe.innerHTML =
      '<p>\n  Save   the\n  item </p>' +
      '<input placeholder="Search items" title="Find an item" aria-label="Search">' +
      '<img alt="Logo">' +
      '<span translate="no">Save the item<b title="Find an item">Search</b></span>' +
      '<button title="Find an item">Search</button><i>Search</i><!-- Search -->';
    document.body.append(probe);
    m.rememberEnglish(probe);
  });
  const show = (language, texts) =>
    app.inPage('ui/translate-dom.js', async (m, lang, catalog) => {
      const i18n = await import('/rules/i18n.js');
      i18n.setCatalog(lang, catalog);
      m.translateDom();
      const probe = document.getElementById('i18nProbe');
      const input = probe.querySelector('input');
      return {
        p: probe.querySelector('p').textContent,
        input: [input.placeholder, input.title, input.getAttribute('aria-label')],
        alt: probe.querySelector('img').alt,
        no: probe.querySelector('span').outerHTML,
        button: [probe.querySelector('button').textContent, probe.querySelector('button').title],
        i: probe.querySelector('i').textContent,
      };
    }, language, texts);
  const GERMAN = {
    'Save the item': 'Artikel speichern',
    'Search items': 'Artikel suchen',
    'Find an item': 'Einen Artikel finden',
    Search: 'Suchen',
    Logo: 'Firmenlogo',
  };
  const FRENCH = {
    'Save the item': "Enregistrer l'article",
    'Search items': 'Rechercher des articles',
    'Find an item': 'Trouver un article',
    Search: 'Rechercher',
  };
  const untouched = '<span translate="no">Save the item<b title="Find an item">Search</b></span>';

  await t.test('German: words and attributes, spaces around a text kept, translate="no" left', async () => {
    assert.deepEqual(await show('de', GERMAN), {
      p: '\n  Artikel speichern ',
      input: ['Artikel suchen', 'Einen Artikel finden', 'Suchen'],
      alt: 'Firmenlogo',
      no: untouched,
      button: ['Suchen', 'Einen Artikel finden'],
      i: 'Suchen',
    });
  });

  await t.test('what code draws after is its own; the rest goes French from the English', async () => {
    await app.script(() => {
      const probe = document.getElementById('i18nProbe');
      // One text replaced, one changed in place.
      probe.querySelector('i').textContent = 'Drawn by code';
      probe.querySelector('button').firstChild.data = 'Changed by code';
      probe.querySelector('button').title = 'Set by code';
    });
    assert.deepEqual(await show('fr', FRENCH), {
      p: "\n  Enregistrer l'article ",
      input: ['Rechercher des articles', 'Trouver un article', 'Rechercher'],
      alt: 'Logo',
      no: untouched,
      button: ['Changed by code', 'Set by code'],
      i: 'Drawn by code',
    });
  });

  await t.test('English again: every text exactly as the HTML had it', async () => {
    assert.deepEqual(await show('en', {}), {
      p: '\n  Save   the\n  item ',
      input: ['Search items', 'Find an item', 'Search'],
      alt: 'Logo',
      no: untouched,
      button: ['Changed by code', 'Set by code'],
      i: 'Drawn by code',
    });
  });
});
