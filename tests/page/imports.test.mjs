// The page's modules import downwards only, as page/README.md says: read
// from the files' own import lines, the imports form no circle, no module
// imports one of a higher layer, and no view imports another view (they go
// through ui/current-view.js instead).
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = process.env.PAGE_DIR || join(dirname(fileURLToPath(import.meta.url)), '../../page');

// Modules in views/ that are not views: the item list beside every view,
// and the redraw after every write.
const SHARED = new Set(['views/item-list.js', 'views/refresh.js']);
// Modules that belong to another module's view.
const PART_OF = { 'views/item-form.js': 'views/item-editor.js', 'views/item-scan.js': 'views/item-editor.js' };

function modules(dir = root) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : modules(path);
    return entry.name.endsWith('.js') && !entry.name.includes('.config.') ? [relative(root, path)] : [];
  });
}

// Static imports and re-exports, over several lines or one.
function importsOf(file) {
  const text = readFileSync(join(root, file), 'utf8');
  const found = [];
  for (const match of text.matchAll(/^(?:import|export)\s[^;]*?\bfrom\s+'([^']+)'|^import\s+'([^']+)'/gms)) {
    const spec = match[1] || match[2];
    if (spec.startsWith('.')) found.push(normalize(join(dirname(file), spec)));
  }
  return found;
}

function layer(file) {
  // db.js is a classic script: it imports nothing.
  if (file.startsWith('rules/') || file === 'state.js' || file === 'db.js') return 0;
  if (file.startsWith('ui/')) return 1;
  if (SHARED.has(file)) return 2;
  if (file.startsWith('views/')) return 3;
  if (file === 'keyboard.js') return 4;
  if (file === 'main.js') return 5;
  return null;
}

// The view a module belongs to: a folder of views/ is one view.
function viewOf(file) {
  if (!file.startsWith('views/') || SHARED.has(file)) return null;
  const owner = PART_OF[file] || file;
  const parts = owner.split('/');
  return parts.length > 2 ? parts.slice(0, 2).join('/') : owner;
}

function circles(graph) {
  const found = [];
  const state = new Map();
  const path = [];
  const visit = (file) => {
    state.set(file, 'open');
    path.push(file);
    for (const next of graph.get(file) || []) {
      if (state.get(next) === 'open') found.push([...path.slice(path.indexOf(next)), next].join(' -> '));
      else if (!state.has(next)) visit(next);
    }
    path.pop();
    state.set(file, 'done');
  };
  for (const file of graph.keys()) if (!state.has(file)) visit(file);
  return found;
}

const files = modules();
const graph = new Map(files.map((file) => [file, importsOf(file)]));

test('the page has modules in every layer, and their imports are read', () => {
  assert.ok(graph.get('main.js').includes('views/item-editor.js'));
  assert.ok(graph.get('views/count/count.js').includes('views/count/count-session.js'));
  for (const file of files) assert.notEqual(layer(file), null, `${file} is in no layer`);
});

test('every imported module exists', () => {
  const known = new Set(files);
  const missing = [...graph].flatMap(([file, targets]) => targets.filter((t) => !known.has(t)).map((t) => `${file} -> ${t}`));
  assert.deepEqual(missing, []);
});

test('the imports form no circle', () => {
  assert.deepEqual(circles(graph), []);
});

test('no module imports one of a higher layer', () => {
  const upward = [...graph].flatMap(([file, targets]) =>
    targets.filter((t) => layer(t) > layer(file)).map((t) => `${file} -> ${t}`),
  );
  assert.deepEqual(upward, []);
});

test('no view imports another view', () => {
  const across = [...graph].flatMap(([file, targets]) =>
    targets
      .filter((t) => viewOf(file) && viewOf(t) && viewOf(t) !== viewOf(file))
      .map((t) => `${file} -> ${t}`),
  );
  assert.deepEqual(across, []);
});
