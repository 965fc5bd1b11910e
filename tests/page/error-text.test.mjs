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
  // The import's texts with what the file says: the words in the language,
  // the file's column, cell, code or name as they came.
  ['de', 'line 2: Qty "about 5" is not a number', 'Zeile 2: Qty „about 5“ ist keine Zahl'],
  ['de', 'line 9: Preis "1e999" is out of range', 'Zeile 9: Preis „1e999“ liegt außerhalb des zulässigen Bereichs'],
  ['de', 'line 5: unit cost is out of range', 'Zeile 5: der Einkaufspreis liegt außerhalb des zulässigen Bereichs'],
  ['fr', 'line 4: same SKU as line 2', 'ligne 4\u202F: même référence que la ligne 2'],
  ['es', 'line 6: 3 items have the name "Bolt"', 'línea 6: 3 artículos tienen el nombre «Bolt»'],
  [
    'de',
    'line 8: barcode 4006381333931 is already on Bolt, so it is not added to Nut, large',
    'Zeile 8: Barcode 4006381333931 gehört bereits zu Bolt und wird daher nicht zu Nut, large hinzugefügt',
  ],
  [
    'nl',
    'line 3: barcode 4006381333931 is given to Bolt on line 2, so it is not added to Nut',
    'regel 3: barcode 4006381333931 wordt op regel 2 aan Bolt gegeven en dus niet aan Nut toegevoegd',
  ],
  [
    'it',
    'line 4: the check digit of barcode 4006381333932 is wrong: it should be 1; the barcode is not imported',
    'riga 4: la cifra di controllo del codice a barre 4006381333932 è errata: dovrebbe essere 1; il codice a barre non viene importato',
  ],
  [
    'pt-BR',
    'line 2: a second item named Bolt would be made; the stored one has no SKU',
    'linha 2: seria criado um segundo produto chamado Bolt; o salvo não tem código (SKU)',
  ],
  [
    'de',
    'line 2: a second item named Bolt would be made; the stored one has SKU B-1',
    'Zeile 2: es würde ein zweiter Artikel namens Bolt angelegt; der gespeicherte hat die Artikelnummer B-1',
  ],
  ['de', 'line 3: SKU 4.00638E+12 looks rounded by a spreadsheet', 'Zeile 3: Artikelnummer 4.00638E+12 sieht nach einer Rundung durch eine Tabellenkalkulation aus'],
  ['de', 'line 1: a quoted field is not closed', 'Zeile 1: ein Feld in Anführungszeichen ist nicht geschlossen'],
  // What a failed backup says after its beginning.
  [
    'de',
    'Backup failed: cannot make the backup folder: Permission denied',
    'Sicherung fehlgeschlagen: der Sicherungsordner kann nicht angelegt werden: Permission denied',
  ],
  [
    'nl',
    'Backup failed: the copy holds 3 items and 10 movements where the store holds 4 and 12',
    'Back-up mislukt: de kopie bevat 3 artikelen en 10 mutaties, terwijl de voorraad er 4 en 12 bevat',
  ],
  // A text the core does not write stays as it came after the line.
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

test('every language words each beginning and problem and keeps the values and the line', () => {
  const texts = [
    'Backup failed: V',
    'Nothing was restored: V',
    'Nothing was imported: V',
    'Cannot read this file: V',
    'Cannot read the backup folder: V',
    'This backup cannot be restored: V',
    'line 42: V',
    'line 42: Qty "V" is not a number',
    'line 42: Qty "V" is out of range',
    'line 42: same SKU as line 7',
    'line 42: same name as line 7',
    'line 42: the same item as line 7',
    'line 42: 3 items have the SKU "V"',
    'line 42: 3 items have the name "V"',
    'line 42: barcode V was rounded by a spreadsheet, its last digits lost, and is not imported',
    'line 42: the check digit of barcode V is wrong: it should be 7; the barcode is not imported',
    'line 42: barcode V is already on V, so it is not added to V',
    'line 42: barcode V is given to V on line 7, so it is not added to V',
    'line 42: a second item named V would be made; the stored one has no SKU',
    'line 42: a second item named V would be made; the stored one has SKU V',
    'line 42: SKU V looks rounded by a spreadsheet',
    'Backup failed: cannot make the backup folder: V',
    'Backup failed: cannot read the backup folder: V',
    'Backup failed: the copy failed its check: V',
    'Backup failed: the copy holds 7 items and 42 movements where the store holds 7 and 42',
  ];
  for (const language of TRANSLATED) {
    for (const text of texts) {
      const shown = inLanguage(language, () => errorInLanguage(text));
      assert.notEqual(shown, text, `${language}: ${text}`);
      // Every value kept, as often as the text has it.
      for (const value of ['V', '7', '42']) {
        const count = (words) => words.split(value).length - 1;
        assert.ok(count(shown) >= count(text), `${language}: ${shown} keeps each ${value}`);
      }
      assert.ok(!/[{}]/u.test(shown), `${language}: ${shown}`);
    }
  }
});
