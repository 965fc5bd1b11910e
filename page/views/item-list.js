// The sidebar's item list: loading the items, the status tabs and their
// counts, the search field, and one row per item that opens it.

import { cur, state } from '../state.js';
import { esc, lower, matchesSearch, money, plain, status } from '../rules/format.js';
import { patchItems, statusCounts } from '../rules/item-order.js';
import { t } from '../rules/i18n.js';
import { $, settled } from '../ui/ui.js';
import { mountVirtualList, unmountVirtualList } from '../ui/virtual-list.js';

// Reads the whole list and the store's version (asked for first, so a
// write in between shows as a newer version later) and draws it. At the
// page's start the list's first rows come well before the whole list
// and are drawn first: the same rows in the same places, so nothing moves
// when the rest arrives behind them. Until then the counts stay blank and
// the store's version unknown (a write meanwhile reads the list again).
export async function loadList() {
  const first = DB.firstItems();
  const version = DB.storeVersion();
  const whole = DB.listItems();
  if (first) {
    const rows = await first.catch(() => null);
    if (Array.isArray(rows) && rows.length && state.storeVersion === null) {
      state.items = rows;
      state.listComplete = false;
      renderList(filtered());
    }
  }
  try {
    state.items = (await whole) || [];
    state.storeVersion = await version;
  } catch (e) {
    console.error('list_items failed:', e);
    state.items = [];
    state.storeVersion = null;
  }
  state.listComplete = true;
  renderList(filtered());
}

// Brings state.items up to date after the page's own write to the items
// ids: their rows are read (or taken from sent, the settled get_items read
// sent behind the write) and put in place. Answers false, changing nothing,
// when the store's version says another process wrote meanwhile (or the rows
// could not be read): then the whole list is to be read again.
export async function patchList(ids, sent = null) {
  if (state.storeVersion === null) return false;
  const answer = await (sent || settled(DB.getItems(ids)));
  if (answer.error !== undefined) {
    console.error('get_items failed:', answer.error);
    return false;
  }
  const got = answer.value;
  if (!got || got.version !== state.storeVersion) return false;
  state.items = patchItems(state.items, got.items, got.missing);
  return true;
}

export function filtered() {
  let list = state.items;
  if (state.currentFilter !== 'all') list = list.filter((it) => status(it) === state.currentFilter);
  const q = lower($('searchInput').value);
  if (q) list = list.filter((it) => matchesSearch(it, q));
  return list;
}

export function filterList() {
  renderList(filtered());
}

export function setFilter(f) {
  state.currentFilter = f;
  for (const tab of document.querySelectorAll('.status-tab')) {
    tab.classList.toggle('active', tab.dataset.filter === f);
  }
  renderList(filtered());
}

export function renderList(list) {
  if (state.listComplete) {
    const { low, out } = statusCounts(state.items);
    $('cAll').textContent = state.items.length;
    $('cLow').textContent = low;
    $('cOut').textContent = out;
  } else {
    for (const id of ['cAll', 'cLow', 'cOut']) $(id).textContent = '';
  }

  const box = $('itemList');
  if (!list.length) {
    unmountVirtualList(box);
    for (const attribute of ['role', 'aria-label', 'aria-activedescendant']) box.removeAttribute(attribute);
    // An empty store says how to start; an empty search, that nothing matches.
    box.innerHTML = state.items.length
      ? `<div class="empty-list">${esc(t('No items match.'))}</div>`
      : `<div class="empty-list">${esc(t('No items yet: add one with + New item or bring your list in with Import'))}</div>`;
    return;
  }
  box.setAttribute('role', 'listbox');
  box.setAttribute('aria-label', t('Items'));
  mountVirtualList(box, box, list.length, (i) => itemRowMarkup(list[i]));
}

// A long name keeps its end in view: variants that share a long beginning
// ("Garden hose 1/2 in. with reel, 15 m" and "…, 30 m") differ at the end,
// so the beginning gives way (cut with "…") and the last words stay.
const TAIL = 14;
export function nameMarkup(name) {
  const text = String(name ?? '');
  if (text.length <= TAIL + 8) return esc(text);
  let cut = text.length - TAIL;
  const space = text.lastIndexOf(' ', cut + 4);
  if (space > cut - 6) cut = space;
  return (
    `<span class="item-name__head">${esc(text.slice(0, cut))}</span>` +
    `<span class="item-name__tail">${esc(text.slice(cut))}</span>`
  );
}

function itemRowMarkup(it) {
  const st = status(it);
  const badge = st === 'ok' ? 'qty-badge' : 'qty-badge ' + st;
  const sub = (it.sku ? esc(it.sku) : '—') + (it.category ? ' · ' + esc(it.category) : '');
  const value = money((Number(it.quantity) || 0) * (Number(it.unit_cost) || 0), cur(), state.language);
  const active = it.id === state.currentId ? ' active' : '';
  return (
    `<div class="item${active}" role="option" aria-selected="${active ? 'true' : 'false'}" data-action="loadItem" data-id="${Number(it.id)}">` +
    `<div class="item-name"><span class="item-name__text" title="${esc(it.name)}">${nameMarkup(it.name)}</span><span class="${badge}">${plain(it.quantity, state.language)}</span></div>` +
    `<div class="item-sub"><span>${sub}</span><span>${value}</span></div>` +
    '</div>'
  );
}

export const actions = {
  filterList,
  setFilter: (el) => setFilter(el.dataset.filter),
};
