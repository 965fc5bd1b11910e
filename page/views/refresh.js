// Every write and the one redraw after it. A view writes through commit,
// naming what the write touches; the page's copy of the items is
// brought up to date with the store and everything on screen is drawn from
// it: the list with its counts, and the view in the main area, which redraws
// itself (ui/current-view.js). This module knows no view.
//
// After the page's own write only the rows of the items it touched are read
// (get_items) and put in place. The whole store is read again after an
// import or a restore, and whenever the store's version shows that another
// process wrote to it since the page last read it.
//
// The reads go out together, right behind the write without waiting for its
// answer: the program answers calls in the order they came, so they see the
// write, and the page waits one round trip for all of it instead of one per
// read. Then everything is drawn in one go, in one frame.

import { setLanguage, state } from '../state.js';
import { t } from '../rules/i18n.js';
import { useLanguage } from '../ui/interface-language.js';
import { attempt, settled, showToast } from '../ui/ui.js';
import { ask, currentView, wholeStoreRead } from '../ui/current-view.js';
import { filtered, loadList, patchList, renderList } from './item-list.js';

// The business profile, the item list and whatever else the store holds
// beyond one view (the listeners of onWholeStore: the count's draft), read
// from the store and shown: the page's start, and the first half of the
// redraw after an import, a restore or another process's write.
export async function loadStoreData() {
  try {
    const b = await DB.getBusiness();
    if (b) state.bizData = b;
  } catch (e) {
    console.error('get_business failed:', e);
  }
  // The language's words come before anything is drawn in them. The first
  // list was asked for before these (db.js), so its answer does not wait.
  try {
    const language = await DB.getLanguage();
    try {
      await useLanguage(language, DB.interfaceTexts);
    } catch (e) {
      console.error('interface_texts failed:', e);
      setLanguage(language);
    }
  } catch (e) {
    console.error('get_language failed:', e);
  }
  await Promise.all([wholeStoreRead(), loadList()]);
}

// Sends the reads that follow a write to the items ids: their rows, the
// shown view's own reads of them (the open item with its movements), and
// with undo the movements the write booked (to offer Undo for). With reload
// nothing of the items: afterWrite reads them all. Call it right after the
// write is sent, before anything else is.
export function readsAfterWrite({ ids = [], reload = false, undo = false } = {}) {
  const view = currentView();
  return {
    rows: reload || state.storeVersion === null ? null : settled(DB.getItems(ids)),
    // After a reload the view reads what it needs once the list is in.
    view: !reload && view.reads ? view.reads(ids.map(Number)) : null,
    movements: undo ? settled(DB.lastMovements()) : null,
  };
}

// Sends one write (send, a DB call) and right behind it the reads of what it
// touches, waits for all of it and draws everything once (afterWrite).
// Answers the write's { value }, or null when it was refused: then failed
// (a text, or a function of the command's error text, as for attempt) shows
// in the toast and nothing more happens. options:
//   ids: the items the write may change, make or delete; or a function of
//     the write's answer, for a write whose items come with its answer (a
//     new item's id): then the reads wait for that answer;
//   written(value): what the view does with the answer before anything is
//     drawn (a dialog closed, a field emptied);
//   toast, undo: as afterWrite's, or functions of the write's answer;
//   reload, money, saved: as afterWrite's.
export async function commit(
  send,
  { ids = [], failed = t('Save failed'), written = null, toast = null, undo = null, reload = false, money = false, saved = false } = {},
) {
  const write = send();
  const known = typeof ids !== 'function';
  const reads = known ? readsAfterWrite({ ids, reload, undo: undo !== null }) : null;
  const got = await attempt(() => write, failed);
  if (!got) return null;
  const of = (option) => (typeof option === 'function' ? option(got.value) : option);
  if (written) written(got.value);
  await afterWrite({ ids: known ? ids : ids(got.value), reads, reload, money, saved, toast: of(toast), undo: of(undo) });
  return got;
}

// The redraw of commit, for what changed without a write of the page's own
// (another process's write found by a view). change:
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
  await Promise.all([sent.rows, sent.movements, sent.view && sent.view.ready]);
  const patched = sent.rows ? await patchList(ids, sent.rows) : false;
  const full = reload || !patched;
  if (full) await loadStoreData();
  else renderList(filtered());
  const view = currentView();
  if (view.redraw) await view.redraw({ ids: new Set(ids.map(Number)), full, money, saved, reads: sent.view });
  if (undo !== null) {
    const booked = sent.movements ? await sent.movements : { value: [] };
    ask('showUndoOffer', undo, booked.value || []);
  } else if (toast !== null) {
    showToast(toast);
  }
}
