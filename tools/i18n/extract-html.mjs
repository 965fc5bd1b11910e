// Writes the texts a user sees in an HTML file as a gettext template (.pot
// entries, no header) on standard output: each text between tags and each
// placeholder, title, aria-label and alt attribute that holds a letter.
// An element marked translate="no" (the HTML attribute for names, codes
// and the like) is left out with everything in it, as the page's own
// translator leaves it. The page's HTML is our own, written plainly (no
// entities, no script or style in it), so reading it by pattern is enough.
//
// usage: node tools/i18n/extract-html.mjs FILE.html
import { readFileSync } from 'node:fs';

const ATTRIBUTES = ['placeholder', 'title', 'aria-label', 'alt'];
const VOID = new Set(['meta', 'link', 'input', 'br', 'img', 'hr', 'source', 'option-none']);

const file = process.argv[2];
const html = readFileSync(file, 'utf8');
const found = new Map(); // text -> lines

function lineAt(index) {
  return html.slice(0, index).split('\n').length;
}

function keep(text, index) {
  const words = text.replace(/\s+/gu, ' ').trim();
  if (!/\p{L}/u.test(words)) return;
  if (!found.has(words)) found.set(words, []);
  found.get(words).push(lineAt(index));
}

// Open elements, each with whether translate="no" holds inside it.
const open = [];
const quiet = () => open.length > 0 && open[open.length - 1].no;
const tag = /<(\/?)([a-zA-Z][a-zA-Z0-9-]*)([^>]*)>|<!--[\s\S]*?-->|<!DOCTYPE[^>]*>/gu;
let at = 0;
let inTitle = false;
for (let m = tag.exec(html); m; m = tag.exec(html)) {
  if (!quiet() && !inTitle) keep(html.slice(at, m.index), at);
  at = tag.lastIndex;
  if (!m[2]) continue;
  const name = m[2].toLowerCase();
  if (m[1]) {
    while (open.length && open.pop().name !== name);
    if (name === 'title') inTitle = false;
    continue;
  }
  const attrs = m[3];
  const no = quiet() || /\btranslate="no"/u.test(attrs);
  if (!no) {
    for (const a of ATTRIBUTES) {
      const v = new RegExp(`\\s${a}="([^"]*)"`, 'u').exec(attrs);
      if (v) keep(v[1], m.index);
    }
  }
  // The document's title is the program's name.
  if (name === 'title') inTitle = true;
  if (!VOID.has(name) && !attrs.trim().endsWith('/')) open.push({ name, no });
}

const quote = (s) => `"${s.replace(/\\/gu, '\\\\').replace(/"/gu, '\\"')}"`;
for (const [text, lines] of found) {
  process.stdout.write(`#: ${lines.map((l) => `${file}:${l}`).join(' ')}\nmsgid ${quote(text)}\nmsgstr ""\n\n`);
}
