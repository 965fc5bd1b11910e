// The core's error texts as the page shows them: fixed ones in the
// language, those with a value with the value kept, unknown ones as they
// came; read against the translators' own catalogs.
import test from 'node:test';
import assert from 'node:assert/strict';
import { errorInLanguage } from '../../page/rules/error-text.js';
import { inLanguage, TRANSLATED } from './po-texts.mjs';

// [language, the core's text, what the page shows]
const CASES = [
  ['en', 'Backup failed: No space left on device', 'Backup failed: No space left on device'],
  ['en', 'No such item', 'No such item'],
  ['de', 'No such item', 'Diesen Artikel gibt es nicht'],
  ['de', 'Backup failed: No space left on device', 'Sicherung fehlgeschlagen: No space left on device'],
  // A value that is itself one of the core's fixed texts is in the language too.
  ['de', 'Backup failed: Query returned no rows', 'Sicherung fehlgeschlagen: Nichts gefunden'],
  [
    'de',
    'Nothing was imported: line 12: the item is no longer in the store',
    'Nichts wurde importiert: Zeile 12: der Artikel existiert nicht mehr',
  ],
  ['de', 'line 4: a new item needs a name', 'Zeile 4: ein neuer Artikel braucht einen Namen'],
  // The import's texts with values of their own keep them after the line.
  ['de', 'line 7: SKU AB-1 is taken', 'Zeile 7: SKU AB-1 is taken'],
  ['fr', 'Cannot read this file: file is not a database', 'Impossible de lire ce fichier\u202F: file is not a database'],
  ['es', 'Nothing was restored: disk I/O error', 'No se ha restaurado nada: disk I/O error'],
  ['it', 'Cannot read the backup folder: Permission denied', 'Impossibile leggere la cartella dei backup: Permission denied'],
  ['nl', 'line 3: a new item needs a name', 'regel 3: een nieuw artikel heeft een naam nodig'],
  ['pt-BR', 'Backup failed: No space left on device', 'Falha no backup: No space left on device'],
  // The core's fixed texts kept in its constants are in the catalogs too.
  ['de', 'This file is not an inventory backup', 'Diese Datei ist keine Sicherung des Bestands'],
  ['nl', 'A received order cannot be cancelled', 'Een ontvangen bestelling kan niet worden geannuleerd'],
  [
    'fr',
    'Nothing was restored: This backup is damaged and cannot be used',
    'Rien n’a été restauré : Cette sauvegarde est endommagée et ne peut pas être utilisée',
  ],
  [
    'de',
    'This backup cannot be restored: the table items lacks the column sku',
    'Diese Sicherung kann nicht wiederhergestellt werden: the table items lacks the column sku',
  ],
  // Values that look like the page's placeholders or patterns go in as they are.
  ['de', 'Backup failed: {reason} $1 line 2: x', 'Sicherung fehlgeschlagen: {reason} $1 line 2: x'],
  // Unknown texts, and beginnings that are not at the start, show as they came.
  ['de', 'Something else: Backup failed: x', 'Something else: Backup failed: x'],
  ['de', 'Backup failed:', 'Backup failed:'],
  ['de', '', ''],
];

// English has no catalog: its texts are the keys.
const shownIn = (language, text) =>
  language === 'en' ? errorInLanguage(text) : inLanguage(language, () => errorInLanguage(text));

test("the core's error texts show in the language, their values kept", () => {
  for (const [language, text, shown] of CASES) {
    assert.equal(shownIn(language, text), shown, `${language}: ${text}`);
  }
});

test('every language words each beginning and keeps the value and the line', () => {
  const texts = [
    'Backup failed: V',
    'Nothing was restored: V',
    'Nothing was imported: V',
    'Cannot read this file: V',
    'Cannot read the backup folder: V',
    'This backup cannot be restored: V',
    'line 42: V',
  ];
  for (const language of TRANSLATED) {
    for (const text of texts) {
      const shown = inLanguage(language, () => errorInLanguage(text));
      assert.notEqual(shown, text, `${language}: ${text}`);
      assert.ok(shown.includes('V'), `${language}: ${shown}`);
      if (text.startsWith('line')) assert.ok(shown.includes('42'), `${language}: ${shown}`);
      assert.ok(!/[{}]/u.test(shown), `${language}: ${shown}`);
    }
  }
});
