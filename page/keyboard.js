// The program by keyboard: the shortcuts, the search field's Down and Enter,
// and the arrow keys in the item list and the reorder list.

import { state } from './state.js';
import { skuKey } from './rules/item-fields.js';
import { $ } from './ui/ui.js';
import { cursorIndex, rowsInView, setCursor } from './ui/virtual-list.js';
import { filtered } from './views/item-list.js';
import { newItem, openForWork, saveItem } from './views/item-editor.js';
import { mayLeaveView } from './ui/current-view.js';
import { openReceiveModal } from './views/receive/receive.js';
import { exportCSV } from './views/shell.js';

function focusSearch() {
  const field = $('searchInput');
  field.focus();
  field.select();
}

// Ctrl + key, also shown in the buttons' tooltips. None acts while a dialog
// is open.
const SHORTCUTS = {
  n: () => mayLeaveView() && newItem(),
  f: focusSearch,
  s: () => $('fName') && $('mainArea').contains($('fName')) && saveItem(),
  r: () => openReceiveModal(),
  e: () => exportCSV(),
};

function shortcut(event) {
  if (!event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return false;
  const run = SHORTCUTS[event.key.toLowerCase()];
  if (!run || document.querySelector('.modal-bg.open')) return false;
  run();
  return true;
}

// The item Enter in the search field opens: the one item whose SKU is the
// typed text (trimmed, letters without regard to case), else the only or the
// first item of the list as filtered.
export function searchTarget(items, shown, text) {
  const key = skuKey(text);
  if (key) {
    const exact = items.filter((it) => skuKey(it.sku) === key);
    if (exact.length === 1) return exact[0];
  }
  return shown[0] || null;
}


// A SKU or a name is found in the list at once, so keys typed right behind
// Enter reach the opened item; a code that finds nothing listed (a barcode
// printed on the goods) is asked of the store.
async function openFromSearch() {
  const text = $('searchInput').value;
  const it = searchTarget(state.items, filtered(), text);
  if (it) return openForWork(Number(it.id));
  if (!text.trim()) return undefined;
  const found = await DB.findCode(text).catch(() => null);
  return found ? openForWork(Number(found.id)) : undefined;
}

function searchKeydown(event) {
  if (event.target.id !== 'searchInput' || event.ctrlKey || event.altKey || event.metaKey) return false;
  if (event.key === 'Enter') {
    openFromSearch();
    return true;
  }
  if (event.key === 'ArrowDown') {
    const list = $('itemList');
    list.focus();
    setCursor(list, 0);
    return true;
  }
  return false;
}

// The focusable lists: host element id -> the element that scrolls it.
const LISTS = { itemList: () => $('itemList'), reorderList: () => $('mainArea') };

function listKeydown(event) {
  const host = event.target;
  const scrollerOf = LISTS[host.id];
  if (!scrollerOf || event.ctrlKey || event.altKey || event.metaKey) return false;
  const scroller = scrollerOf();
  const at = cursorIndex(scroller);
  const page = rowsInView(scroller);
  const moves = {
    ArrowDown: at + 1,
    ArrowUp: at - 1,
    PageDown: at + page,
    PageUp: at - page,
    Home: 0,
    End: Number.MAX_SAFE_INTEGER,
  };
  if (event.key in moves) {
    setCursor(scroller, at < 0 ? 0 : moves[event.key]);
    return true;
  }
  if (event.key === 'Enter' || event.key === ' ') {
    const row = setCursor(scroller, at < 0 ? 0 : at);
    if (row && row.dataset.action === 'loadItem') openForWork(Number(row.dataset.id));
    else if (row) row.click();
    return true;
  }
  return false;
}

// A list that takes the focus puts its cursor on the open item's row, or
// on the first row, unless it has one already.
export function listFocused(event) {
  const scrollerOf = LISTS[event.target.id];
  // A click focuses the list too; only the keyboard moves its cursor.
  if (!scrollerOf || !event.target.matches(':focus-visible')) return;
  const scroller = scrollerOf();
  if (cursorIndex(scroller) >= 0) {
    setCursor(scroller, cursorIndex(scroller));
    return;
  }
  const active = event.target.id === 'itemList' ? filtered().findIndex((it) => it.id === state.currentId) : -1;
  setCursor(scroller, Math.max(0, active));
}

// Elements that act on a click but are no button (the footer link): Enter
// clicks them.
function enterClicks(event) {
  const el = event.target;
  if (event.key !== 'Enter' || el.getAttribute('role') !== 'link' || !el.dataset.action) return false;
  el.click();
  return true;
}

export const keyHandlers = [shortcut, searchKeydown, listKeydown, enterClicks];
