// Fails on a translation whose named values ({name}) are not its text's:
// one left out or misspelt would show a blank or a brace to the user.
// Reads a .po flattened by msgcat --no-wrap (one line per string).
//   node tools/i18n/check-values.mjs FLAT.po SHOWN_NAME
import { readFileSync } from 'node:fs';

const [file, shown] = process.argv.slice(2);
const unquote = (s) => JSON.parse(s.replace(/\\t/gu, '\t'));
// Each name once: a counted text's two English forms both hold its names.
const names = (s) => [...new Set([...s.matchAll(/\{([A-Za-z_][A-Za-z0-9_]*)\}/gu)].map((m) => m[1]))].sort().join(',');

let entry = { ids: [], strs: [] };
let bad = 0;
function finish() {
  if (entry.ids.length && entry.ids[0] !== '') {
    const want = names(entry.ids.join(' '));
    for (const s of entry.strs) {
      if (s === '') continue;
      // A plural form may leave the count out ("un article"), never add one.
      const got = names(s);
      const ok = got === want || (entry.ids.length > 1 && got === names(entry.ids.join(' ')).replace(/(^|,)n(?=,|$)/u, '').replace(/^,|,$/gu, ''));
      if (!ok) {
        console.error(`${shown}: "${entry.ids[0]}" has {${want}} but its translation "${s}" has {${got}}`);
        bad += 1;
      }
    }
  }
  entry = { ids: [], strs: [] };
}
for (const line of readFileSync(file, 'utf8').split('\n')) {
  const m = /^(msgctxt|msgid|msgid_plural|msgstr(?:\[\d+\])?) (".*")$/u.exec(line);
  if (!m) continue;
  if (m[1] === 'msgctxt' || (m[1] === 'msgid' && entry.strs.length)) finish();
  if (m[1].startsWith('msgid')) entry.ids.push(unquote(m[2]));
  else if (m[1].startsWith('msgstr')) entry.strs.push(unquote(m[2]));
}
finish();
process.exit(bad ? 1 : 0);
