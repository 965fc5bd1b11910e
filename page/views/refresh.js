// The one redraw after every write. Whatever a view wrote, it calls
// afterWrite with what the write touched; the page's copy of the items is
// brought up to date with the store and everything on screen is drawn from
// it: the list with its counts, and the view in the main area (state.view).
//
// After the page's own write only the rows of the items it touched are read
// (get_items) and put in place. The whole store is read again after an
// import or a restore, and whenever the store's version shows that another
// process wrote to it since the page last read it.

import { state } from '../state.js';
import { $, attempt, emptyStateMarkup } from '../ui/ui.js';
import { filtered, patchList, renderList } from './item-list.js';
import { loadLog } from './item-editor.js';
import { redrawFigures, refreshForm, renderForm } from './item-form.js';
import { showReport } from './report.js';
import { redrawCount, reloadCount } from './count/count.js';
import { loadStoreData } from './backups.js';
import { redrawOrders } from './orders.js';

// change:
//   ids: the items the write may have changed, made or deleted;
//   reload: the whole store changed (an import, a restore): read it all,
//     the business profile and the count's draft included;
//   money: the currency changed; every amount on screen is drawn again;
//   saved: the open editor's typing was stored, so it is drawn afresh from
//     the store (after any other write, typing in it is kept).
export async function afterWrite({ ids = [], reload = false, money = false, saved = false } = {}) {
  const full = reload || !(await patchList(ids));
  if (full) await loadStoreData();
  else renderList(filtered());
  const changed = new Set(ids.map(Number));
  if (state.view === 'editor') await redrawEditor(changed, { full, money, saved });
  else if (state.view === 'report') showReport();
  else if (state.view === 'count') await (full ? reloadCount() : redrawCount());
  else if (state.view === 'orders' || state.view === 'order') await redrawOrders();
}

async function redrawEditor(changed, { full, money, saved }) {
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
  const got = await attempt(() => DB.getItem(id), 'Could not open item');
  // The user may have moved on meanwhile.
  if (!got || state.currentId !== id || state.view !== 'editor') return;
  const it = got.value || {};
  const shown = state.editor && state.editor.item && state.editor.item.id === id && $('fAdjQty');
  if (saved || !shown) renderForm(it);
  else refreshForm(it);
  loadLog(id);
}
