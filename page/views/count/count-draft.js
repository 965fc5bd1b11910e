// The stock count as the page holds it: a copy of the store's draft, the
// writes that keep the store in step with it, and lookups over the items.
//
// The draft lives in the store (get_count, set_count, ...), so a closed
// program loses nothing. The page counts each scan in its copy at once, in
// the order the scans come, however fast a scanner types; the store gets
// one write at a time, in the same order, each carrying the line's whole
// value, so the last write always leaves the store as the page shows it.

import { state } from '../../state.js';
import { attempt } from '../../ui/ui.js';
import { draftFromStore, placeLine, skuIndex } from '../../rules/count-rules.js';

export const draft = {
  loaded: false,
  started: null,
  // item id -> counted value
  counted: new Map(),
  // item ids, the last one scanned or changed first
  order: [],
  // the line drawn highlighted: the last one scanned
  hitId: null,
};

// The store's writes, one after the other.
let writes = Promise.resolve();
let resyncWanted = false;
// Draws the view again after the draft was read anew.
let redrawView = () => {};

// Settles once every write sent so far has landed.
export function writesDone() {
  return writes;
}

function queueWrite(command) {
  writes = writes.then(async () => {
    const done = await attempt(command, (text) => text || 'Count not saved');
    if (!done) resyncWanted = true;
  });
  // A refused write leaves the page ahead of the store: read it again.
  writes.then(() => {
    if (!resyncWanted) return;
    resyncWanted = false;
    readDraft().then(() => redrawView());
  });
}

// Reads the draft once every write sent before has landed; false when the
// store could not answer.
async function readDraft() {
  const got = await writes.then(() => attempt(() => DB.getCount(), 'Could not load the count'));
  if (!got) return false;
  Object.assign(draft, draftFromStore(got.value), { hitId: null, loaded: true });
  return true;
}

// Reads the draft for a view that draws it with redraw, which is called
// again whenever the draft has to be read anew.
export function openDraft(redraw) {
  draft.loaded = false;
  redrawView = redraw;
  return readDraft();
}

// Sets the count of item id and sends it to the store; the line goes to the
// top unless toTop is false. Answers the place the line had (the old number
// of lines for a new one).
export function setLine(id, value, { toTop = true } = {}) {
  draft.counted.set(id, value);
  const from = placeLine(draft.order, id, toTop);
  if (draft.started === null) draft.started = '';
  queueWrite(() => DB.setCount(id, value));
  return from;
}

export function removeLine(id) {
  draft.counted.delete(id);
  draft.order = draft.order.filter((x) => x !== id);
  if (draft.hitId === id) draft.hitId = null;
  queueWrite(() => DB.removeCountLine(id));
}

// After the store emptied the draft (applied or discarded).
export function forgetDraft() {
  Object.assign(draft, { started: null, counted: new Map(), order: [], hitId: null });
}

// Lookups over state.items, made again when the list has been reloaded.
let lookupsFor = null;
let byId = new Map();
let index = new Map();

export function lookups() {
  if (lookupsFor !== state.items) {
    lookupsFor = state.items;
    byId = new Map(state.items.map((it) => [Number(it.id), it]));
    index = skuIndex(state.items);
  }
  return { byId, index };
}
