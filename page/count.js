// The stock count in the main area: a scan field that keeps the focus, the
// counted lines with their differences and totals, the items not counted
// yet, and applying or discarding the count.
//
// The draft lives in the store (get_count, set_count, ...), so a closed
// program loses nothing. The view keeps a copy and counts each scan in it at
// once, in the order the scans come, however fast a scanner types; the
// store gets one write at a time, in the same order, each carrying the
// line's whole value, so the last write always leaves the store as the
// page shows it.

import { cur, state } from './state.js';
import { esc, money, plain, readNumber } from './format.js';
import { $, attempt, closeSidebarMobile, showToast, statCard } from './ui.js';
import { mountVirtualList, moveRowToTop, unmountVirtualList } from './virtual-list.js';
import { filtered, loadList, renderList } from './item-list.js';
import { loadItem, mayLeaveEditor } from './item-editor.js';
import {
  categoriesOf,
  countTotals,
  difference,
  lookUp,
  notCounted,
  skuIndex,
} from './count-rules.js';

// Shown to pick from when a scan matches names; more is a sign to type more.
const MAX_CHOICES = 30;
// Rows drawn beyond the view of each list: the counted lines are drawn
// again at every scan.
const OVERSCAN = 6;

const draft = {
  loaded: false,
  started: null,
  // item id -> counted value
  counted: new Map(),
  // item ids, the last one scanned or changed first
  order: [],
  // the line drawn highlighted: the last one scanned
  hitId: null,
};

// Scans that came before the draft was read from the store.
let pendingScans = [];
// The store's writes, one after the other.
let writes = Promise.resolve();
let resyncWanted = false;

// Lookups over state.items, made again when the list has been reloaded.
let lookupsFor = null;
let byId = new Map();
let index = new Map();

function lookups() {
  if (lookupsFor !== state.items) {
    lookupsFor = state.items;
    byId = new Map(state.items.map((it) => [Number(it.id), it]));
    index = skuIndex(state.items);
  }
  return { byId, index };
}

export function countShown() {
  return $('countView') !== null;
}

// Draws the view again from the item list as last loaded, when it is shown.
export function redrawCount() {
  if (countShown() && draft.loaded) drawAll();
}

// ---------------------------------------------------------------------------
// The store

function queueWrite(command) {
  writes = writes.then(async () => {
    const done = await attempt(command, (text) => text || 'Count not saved');
    if (!done) resyncWanted = true;
  });
  writes.then(() => {
    if (!resyncWanted) return;
    resyncWanted = false;
    readDraft().then(() => countShown() && drawAll());
  });
}

// Reads the draft once every write sent before has landed.
async function readDraft() {
  const got = await writes.then(() => attempt(() => DB.getCount(), 'Could not load the count'));
  if (!got) return false;
  const value = got.value || {};
  draft.started = value.started || null;
  draft.counted = new Map();
  for (const line of value.lines || []) draft.counted.set(Number(line.id), Number(line.counted));
  // The lines come first counted first; the view shows the latest on top.
  draft.order = [...draft.counted.keys()].reverse();
  draft.hitId = null;
  draft.loaded = true;
  return true;
}

function setLine(id, value, { toTop = true } = {}) {
  draft.counted.set(id, value);
  if (toTop) {
    const at = draft.order.indexOf(id);
    if (at >= 0) draft.order.splice(at, 1);
    draft.order.unshift(id);
  } else if (!draft.order.includes(id)) {
    draft.order.unshift(id);
  }
  if (draft.started === null) draft.started = '';
  queueWrite(() => DB.setCount(id, value));
}

// ---------------------------------------------------------------------------
// Drawing

export async function showCount() {
  state.onReport = false;
  state.currentId = null;
  renderList(filtered());
  closeSidebarMobile();
  draft.loaded = false;
  pendingScans = [];
  drawFrame();
  if (!(await readDraft())) return;
  if (!countShown()) return;
  drawAll();
  const scans = pendingScans;
  pendingScans = [];
  for (const text of scans) scan(text);
}

function drawFrame() {
  unmountVirtualList($('mainArea'));
  $('mainArea').innerHTML =
    '<div id="countView" class="count-view">' +
    '<div class="report-head"><div><div class="report-title">Stock count</div>' +
    '<div id="countStarted" class="count-started"></div></div>' +
    '<div class="report-actions">' +
    '<button class="btn btn-secondary btn-sm" data-action="discardCount">Discard count</button>' +
    '<button class="btn btn-primary btn-sm" data-action="applyCount">Apply count</button>' +
    '</div></div>' +
    '<div class="form-card"><h2>Scan</h2><div class="count-scan">' +
    '<input id="countScan" type="text" autocomplete="off" spellcheck="false" ' +
    'placeholder="Scan a barcode or type a SKU, then Enter" aria-label="Scan or type a code">' +
    '<input id="countRef" type="text" placeholder="Reference (optional)" aria-label="Count reference (optional)">' +
    '</div><div id="countMessage" class="count-message" role="status"></div>' +
    '<div id="countChoices" class="count-choices"></div></div>' +
    '<div id="countTotals" class="stat-row stat-row--three"></div>' +
    '<div class="form-card"><h2 id="countLinesTitle">Counted</h2>' +
    '<div class="count-row count-row--head" aria-hidden="true"><span class="count-row__info">Item</span>' +
    '<span class="count-row__num">On hand</span><span class="count-row__counted">Counted</span>' +
    '<span class="count-row__num">Difference</span><span class="count-row__end"></span></div>' +
    '<div id="countLines" class="count-list"><div class="count-empty">Loading…</div></div></div>' +
    '<div class="form-card"><div class="count-rest-head"><h2 id="countRestTitle">Not counted yet</h2>' +
    '<select id="countCategory" data-change="filterNotCounted" aria-label="Category"></select></div>' +
    '<div id="countRest" class="count-list"></div></div>' +
    '</div>';
  const view = $('countView');
  // A scanner types into whatever has the focus, so the scan field takes it
  // back from anything in the view that is not a control of its own.
  view.addEventListener('click', (e) => {
    if (!(e.target instanceof Element) || e.target.closest('input, select, button, [data-action]')) return;
    $('countScan').focus();
  });
  $('countScan').addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    const field = e.currentTarget;
    const text = field.value;
    field.value = '';
    if (!draft.loaded) pendingScans.push(text);
    else scan(text);
  });
  // Enter in a counted value is done with it: back to scanning.
  $('countLines').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target.matches('input')) {
      e.preventDefault();
      $('countScan').focus();
    }
  });
  $('countScan').focus();
}

function drawAll() {
  const { byId: items } = lookups();
  $('countStarted').textContent = draft.started ? `Started ${draft.started} UTC` : '';
  const select = $('countCategory');
  const chosen = select.value;
  select.innerHTML =
    '<option value="">All categories</option>' +
    categoriesOf(state.items)
      .map((c) => `<option value="${esc(c)}">${esc(c)}</option>`)
      .join('');
  select.value = chosen;
  if (select.value !== chosen) select.value = '';
  drawLines(items);
  drawRest();
  drawTotals(items);
}

function drawLines(items) {
  const box = $('countLines');
  $('countLinesTitle').textContent = `Counted (${draft.order.length})`;
  if (!draft.order.length) {
    unmountVirtualList(box);
    box.innerHTML = '<div class="count-empty">Nothing counted yet. Scan an item to count it.</div>';
    return;
  }
  // The scanned line is on top: show the top.
  if (box.scrollTop) box.scrollTop = 0;
  const order = draft.order;
  mountVirtualList(box, box, order.length, (i) => lineMarkup(order[i], items.get(order[i])), OVERSCAN);
}

function diffMarkup(diff) {
  if (diff === null) return '<span class="count-row__num count-diff">—</span>';
  const cls = diff > 0 ? ' pos' : diff < 0 ? ' neg' : '';
  return `<span class="count-row__num count-diff${cls}">${diff > 0 ? '+' : ''}${plain(diff)}</span>`;
}

function lineMarkup(id, it) {
  const counted = draft.counted.get(id);
  const hit = id === draft.hitId ? ' count-row--hit' : '';
  const name = it ? esc(it.name) : 'Item no longer exists';
  const meta = it ? (it.sku ? esc(it.sku) : '—') : 'skipped when the count is applied';
  return (
    `<div class="count-row${hit}${it ? '' : ' count-row--gone'}" data-line="${id}">` +
    `<div class="count-row__info"><div class="count-row__name">${name}</div>` +
    `<div class="count-row__meta">${meta}</div></div>` +
    `<span class="count-row__num">${it ? plain(it.quantity) : '—'}</span>` +
    `<input class="count-row__counted" type="number" step="any" min="0" value="${plain(counted)}" ` +
    `aria-label="Counted of ${name}" data-input="setCountLine" data-id="${id}">` +
    diffMarkup(difference(counted, it)) +
    `<span class="count-row__end"><button class="btn btn-danger btn-sm" data-action="removeCountLine" ` +
    `data-id="${id}" aria-label="Remove ${name} from the count">✕</button></span>` +
    '</div>'
  );
}

function drawRest() {
  const box = $('countRest');
  const list = notCounted(state.items, draft.counted, $('countCategory').value);
  $('countRestTitle').textContent = `Not counted yet (${list.length})`;
  if (!list.length) {
    unmountVirtualList(box);
    box.innerHTML = '<div class="count-empty">Every item here has been counted.</div>';
    return;
  }
  mountVirtualList(box, box, list.length, (i) => restMarkup(list[i]), OVERSCAN);
}

function restMarkup(it) {
  const id = Number(it.id);
  const name = esc(it.name);
  const meta = (it.sku ? esc(it.sku) : '—') + (it.category ? ' · ' + esc(it.category) : '');
  return (
    '<div class="count-row">' +
    `<div class="count-row__info"><div class="count-row__name">${name}</div>` +
    `<div class="count-row__meta">${meta}</div></div>` +
    `<span class="count-row__num">${plain(it.quantity)}</span>` +
    `<span class="count-row__end"><button class="btn btn-secondary btn-sm" data-action="addCountLine" ` +
    `data-id="${id}" aria-label="Add ${name} to the count">Add</button></span>` +
    '</div>'
  );
}

// The cards are made once; a scan changes only the figures that changed.
function drawTotals(items) {
  const t = countTotals(draft.counted, items);
  const box = $('countTotals');
  const figures = [String(t.lines), String(t.differing), money(t.value, cur())];
  if (!box.firstElementChild) {
    box.innerHTML =
      statCard(esc(figures[0]), 'Lines counted') +
      statCard(esc(figures[1]), 'Lines with a difference') +
      statCard(esc(figures[2]), 'Difference at cost');
    return;
  }
  box.querySelectorAll('.stat__n').forEach((el, i) => {
    if (el.textContent !== figures[i]) el.textContent = figures[i];
  });
}

// ---------------------------------------------------------------------------
// Scanning

// Each leaves the page alone when nothing changes: a scan comes every few
// tens of milliseconds and every change costs a repaint.
function say(text, warn) {
  const box = $('countMessage');
  if (box.textContent !== text) box.textContent = text;
  box.classList.toggle('count-message--warn', Boolean(warn));
}

function clearChoices() {
  const box = $('countChoices');
  if (box.firstChild) box.replaceChildren();
}

export function scan(text) {
  if (!countShown()) return;
  const found = lookUp(lookups().index, state.items, text);
  const field = $('countScan');
  clearChoices();
  if (found.kind === 'empty') {
    say('');
    return;
  }
  if (found.kind === 'item') {
    say('');
    countOneMore(Number(found.item.id));
    return;
  }
  field.value = String(text).trim();
  field.select();
  if (found.kind === 'none') {
    say(`No item with code ${found.code}`, true);
    warningTone();
    return;
  }
  say(`No SKU is ${field.value}. Pick the item you counted:`);
  drawChoices(found.items);
}

function drawChoices(items) {
  const shown = items.slice(0, MAX_CHOICES);
  $('countChoices').innerHTML =
    shown
      .map((it) => {
        const sku = it.sku ? ' · ' + esc(it.sku) : '';
        return (
          `<button class="count-choice" data-action="pickCountItem" data-id="${Number(it.id)}">` +
          `<span class="count-choice__name">${esc(it.name)}</span>` +
          `<span class="count-choice__meta">On hand ${plain(it.quantity)}${sku}</span></button>`
        );
      })
      .join('') +
    (items.length > shown.length
      ? `<div class="count-choices__more">and ${items.length - shown.length} more: type more of the name</div>`
      : '');
}

// The scanned line is drawn at once; the list of the rest, which loses the
// item, after that frame is painted, once for a burst of scans.
function countOneMore(id) {
  const again = draft.hitId === id && draft.order[0] === id;
  const from = draft.counted.has(id) ? draft.order.indexOf(id) : draft.order.length;
  const wasCounted = draft.counted.has(id);
  const value = (draft.counted.get(id) || 0) + 1;
  draft.hitId = id;
  setLine(id, value);
  const { byId: items } = lookups();
  const box = $('countLines');
  if (box.scrollTop) {
    drawLines(items);
  } else if (again) {
    // Already the top line: only its figures change.
    if (!updateLineFigures(id, value, items)) drawLines(items);
  } else {
    // Only the moved line is drawn anew; the other drawn lines stay.
    const order = draft.order;
    const moved = moveRowToTop(box, from, order.length, (i) =>
      lineMarkup(order[i], items.get(order[i])),
    );
    if (moved) {
      for (const row of box.querySelectorAll('.count-row--hit')) {
        if (row.dataset.line !== String(id)) row.classList.remove('count-row--hit');
      }
      $('countLinesTitle').textContent = `Counted (${order.length})`;
    } else {
      drawLines(items);
    }
  }
  drawTotals(items);
  if (!wasCounted) drawRestLater();
}

// Writes a drawn line's counted value and difference; false when the line
// is not drawn.
function updateLineFigures(id, value, items) {
  const row = document.querySelector(`#countLines .count-row[data-line="${id}"]`);
  if (!row) return false;
  const field = row.querySelector('input');
  if (document.activeElement !== field) field.value = plain(value);
  row.querySelector('.count-diff').outerHTML = diffMarkup(difference(value, items.get(id)));
  return true;
}

let restPending = false;
function drawRestLater() {
  if (restPending) return;
  restPending = true;
  requestAnimationFrame(() =>
    setTimeout(() => {
      restPending = false;
      if (countShown()) drawRest();
    }),
  );
}

// A short low beep for a code that finds nothing. Sound is a help, never a
// condition: without an audio device the scan goes on silently.
let audio = null;
function warningTone() {
  try {
    audio = audio || new AudioContext();
    if (audio.state === 'suspended') audio.resume();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 440;
    gain.gain.value = 0.12;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.18);
  } catch (e) {
    console.error('warning tone:', e);
  }
}

// ---------------------------------------------------------------------------
// Lines

function pickCountItem(id) {
  clearChoices();
  say('');
  $('countScan').value = '';
  countOneMore(id);
  $('countScan').focus();
}

// Typing a number sets the count; anything else waits for a number.
function setCountLine(el) {
  const id = Number(el.dataset.id);
  const value = readNumber(el.value);
  if (!(value >= 0)) {
    el.setAttribute('aria-invalid', 'true');
    return;
  }
  el.removeAttribute('aria-invalid');
  setLine(id, value, { toTop: false });
  const { byId: items } = lookups();
  updateLineFigures(id, value, items);
  drawTotals(items);
}

function removeCountLine(id) {
  draft.counted.delete(id);
  draft.order = draft.order.filter((x) => x !== id);
  if (draft.hitId === id) draft.hitId = null;
  queueWrite(() => DB.removeCountLine(id));
  drawAll();
  $('countScan').focus();
}

// An item found on no shelf is counted from the list of the rest: it starts
// at 0 and its value is ready to type over.
function addCountLine(id) {
  draft.hitId = id;
  if (!draft.counted.has(id)) setLine(id, 0);
  drawAll();
  const field = document.querySelector(`#countLines input[data-id="${id}"]`);
  if (field) {
    field.focus();
    field.select();
  }
}

// ---------------------------------------------------------------------------
// Apply and discard

async function applyCount() {
  if (!draft.counted.size) {
    showToast('Nothing counted yet');
    return;
  }
  const { differing } = countTotals(draft.counted, lookups().byId);
  if (!confirm(`Book ${differing} differences as stock movements?`)) return;
  const reference = $('countRef').value;
  await writes;
  const got = await attempt(() => DB.applyCount(reference), 'Apply failed');
  if (!got) return;
  showToast(`Count applied: ${got.value.changed} items changed`);
  await afterDraftEmptied();
}

async function discardCount() {
  if (!draft.counted.size && !draft.started) {
    showToast('Nothing counted yet');
    return;
  }
  if (!confirm('Discard this count? Every counted line is dropped; no stock changes.')) return;
  await writes;
  if (!(await attempt(() => DB.discardCount(), 'Discard failed'))) return;
  showToast('Count discarded');
  await afterDraftEmptied();
}

async function afterDraftEmptied() {
  draft.started = null;
  draft.counted = new Map();
  draft.order = [];
  draft.hitId = null;
  await loadList();
  if (countShown()) {
    $('countRef').value = '';
    say('');
    clearChoices();
    drawAll();
    $('countScan').focus();
  } else if (state.currentId !== null && mayLeaveEditor()) {
    await loadItem(state.currentId);
  }
}

export const actions = {
  showCount: () => mayLeaveEditor() && showCount(),
  pickCountItem: (el) => pickCountItem(Number(el.dataset.id)),
  setCountLine,
  removeCountLine: (el) => removeCountLine(Number(el.dataset.id)),
  addCountLine: (el) => addCountLine(Number(el.dataset.id)),
  filterNotCounted: () => {
    drawRest();
    $('countScan').focus();
  },
  applyCount,
  discardCount,
};
