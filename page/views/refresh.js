// The one redraw after every write. Whatever a view wrote, it calls
// afterWrite with what the write touched; the page's copy of the items is
// brought up to date with the store and everything on screen is drawn from
// it: the list with its counts, and the view in the main area (state.view).
//
// After the page's own write only the rows of the items it touched are read
// (get_items) and put in place. The whole store is read again after an
// import or a restore, and whenever the store's version shows that another
// process wrote to it since the page last read it.
//
// The reads go out together, and a view that knows what it will touch sends
// them right behind its write (readsAfterWrite) without waiting for the
// write's answer: the program answers calls in the order they came, so they
// see the write, and the page waits one round trip for all of it instead of
// one per read. Then everything is drawn in one go, in one frame.

import { state } from '../state.js';
import { $, emptyStateMarkup, settled, showToast } from '../ui/ui.js';
import { filtered, patchList, renderList } from './item-list.js';
import { editorReads, loadLog } from './item-editor.js';
import { redrawFigures, refreshForm, renderForm } from './item-form.js';
import { showReport } from './report.js';
import { redrawCount, reloadCount } from './count/count.js';
import { loadStoreData } from './backups.js';
import { redrawOrders } from './orders.js';
import { showUndoOffer } from './undo.js';

// Sends the reads that follow a write to the items ids: their rows, the open
// item with its movements when the write touched it, and with undo the
// movements the write booked (to offer Undo for). With reload nothing of the
// items: afterWrite reads them all. Call it right after the write is sent,
// before anything else is.
export function readsAfterWrite({ ids = [], reload = false, undo = false } = {}) {
  const touched = new Set(ids.map(Number));
  const open = state.view === 'editor' ? state.currentId : null;
  // After a reload the open item is read once the list is in (redrawEditor).
  const editor = open !== null && !reload && touched.has(open);
  return {
    rows: reload || state.storeVersion === null ? null : settled(DB.getItems(ids)),
    editorId: editor ? open : null,
    item: editor ? settled(DB.getItem(open)) : null,
    log: editor ? editorReads(open) : null,
    movements: undo ? settled(DB.lastMovements()) : null,
  };
}

// change:
//   ids: the items the write may have changed, made or deleted;
//   reload: the whole store changed (an import, a restore): read it all,
//     the business profile and the count's draft included;
//   money: the currency changed; every amount on screen is drawn again;
//   saved: the open editor's typing was stored, so it is drawn afresh from
//     the store (after any other write, typing in it is kept);
//   reads: what readsAfterWrite sent behind the write (sent here otherwise);
//   toast: shown once everything is drawn;
//   undo: the toast's text, beside "Undo" for the movements the write booked
//     (the reads must have been sent with undo).
export async function afterWrite({
  ids = [],
  reload = false,
  money = false,
  saved = false,
  reads = null,
  toast = null,
  undo = null,
} = {}) {
  const sent = reads || readsAfterWrite({ ids, reload, undo: undo !== null });
  // Everything is drawn once every read is in, in one frame.
  await Promise.all([sent.rows, sent.item, sent.movements, ...(sent.log ? [sent.log.log, sent.log.chart] : [])]);
  const patched = sent.rows ? await patchList(ids, sent.rows) : false;
  const full = reload || !patched;
  if (full) await loadStoreData();
  else renderList(filtered());
  const changed = new Set(ids.map(Number));
  if (state.view === 'editor') await redrawEditor(changed, sent, { full, money, saved });
  else if (state.view === 'report') showReport();
  else if (state.view === 'count') await (full ? reloadCount() : redrawCount());
  else if (state.view === 'orders' || state.view === 'order') await redrawOrders();
  if (undo !== null) {
    const booked = sent.movements ? await sent.movements : { value: [] };
    showUndoOffer(undo, booked.value || []);
  } else if (toast !== null) {
    showToast(toast);
  }
}

async function redrawEditor(changed, sent, { full, money, saved }) {
  const id = state.currentId;
  // A new item's form shows nothing of the store.
  if (id === null) return;
  if (!full && !changed.has(id)) {
    if (money) redrawFigures();
    return;
  }
  if (!state.items.some((it) => it.id === id)) {
    // The open item is no longer in the store.
    state.currentId = null;
    state.view = 'none';
    $('mainArea').innerHTML = emptyStateMarkup('Select an item or add a new one');
    return;
  }
  // What was read behind the write is of this item, unless the user moved on
  // to another one meanwhile; after another process's write it is read again.
  const fresh = !full && sent.editorId === id;
  const got = await (fresh ? sent.item : settled(DB.getItem(id)));
  if (got.error !== undefined) {
    showToast('Could not open item');
    return;
  }
  // The user may have moved on meanwhile.
  if (state.currentId !== id || state.view !== 'editor') return;
  const it = got.value || {};
  const shown = state.editor && state.editor.item && state.editor.item.id === id && $('fAdjQty');
  if (saved || !shown) renderForm(it);
  else refreshForm(it);
  loadLog(id, fresh ? sent.log : undefined);
}
