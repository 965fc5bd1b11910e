// Keeps, of a template made with xgettext's keyword fail (the core's error
// constructor), the entries whose every word is the literal itself:
// fail("No such item"). xgettext also takes the first literal of
// fail("Cannot read this file: " + reason), a piece of a sentence the page
// never sees alone; such texts stay English and are dropped here. Reads the
// template (msgcat --no-wrap output) on standard input, writes the kept
// entries on standard output.
//
// usage: node tools/i18n/fixed-errors.mjs < native-errors.pot
import { readFileSync } from 'node:fs';

const pot = readFileSync(0, 'utf8');
const sources = new Map();
const source = (file) => {
  if (!sources.has(file)) sources.set(file, readFileSync(file, 'utf8').split('\n'));
  return sources.get(file);
};

// C++ string literals as their text (the escapes our sources use).
const decode = (literal) =>
  literal
    .slice(1, -1)
    .replace(/\\(u[0-9a-fA-F]{4}|.)/gu, (_, e) =>
      e.length === 5 ? String.fromCharCode(parseInt(e.slice(1), 16)) : { n: '\n', t: '\t' }[e] ?? e,
    );
const CALL = /fail\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)/gu;
const LITERAL = /"(?:[^"\\]|\\.)*"/gu;

function wholeAt(reference, text) {
  const [file, line] = reference.split(':');
  const near = source(file).slice(Number(line) - 1, Number(line) + 3).join('\n');
  for (const call of near.matchAll(CALL)) {
    if (call[1].match(LITERAL).map(decode).join('') === text) return true;
  }
  return false;
}

const unquote = (s) => JSON.parse(s.replace(/\t/gu, '\\t'));
for (const entry of pot.split(/\n\n+/u)) {
  const id = /^msgid (".*")$/mu.exec(entry);
  if (!id || id[1] === '""' || /^msgid_plural /mu.test(entry)) continue;
  const references = [...entry.matchAll(/^#: (.*)$/gmu)].flatMap((m) => m[1].split(' '));
  const text = unquote(id[1]);
  if (references.some((reference) => wholeAt(reference, text))) process.stdout.write(`${entry.trim()}\n\n`);
}
