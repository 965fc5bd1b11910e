// The page's one piece of mutable state, shared by every view. Each field
// keeps the name it has always had; views read and write them here.

export const state = {
  // Item records as list_items returns them, in that order (by name, then
  // id): read whole at the start, after an import or a restore and when
  // another process wrote to the store; after the page's own writes the
  // rows they changed are put in place (rules/item-order.js), and the array
  // is replaced, never changed in place.
  items: [],
  // The store's version (store_version) that state.items is up to date with;
  // null when unknown, which makes the next write read the list whole.
  storeVersion: null,
  // What the main area shows, for the one redraw after every write
  // (ui/current-view.js, views/refresh.js): 'none' (a message), 'editor' (currentId, or a new
  // item when null), 'report', 'count', 'journal', 'orders' (the list of
  // purchase orders), 'orders-new' (the suggestions) or 'order' (one order).
  view: 'none',
  // The item open in the editor; null for a new item, the report or nothing.
  currentId: null,
  // The editor's record and the field texts as drawn, to tell unsaved edits:
  // { item, drawn: { fieldId: text } }; null before the first editor.
  editor: null,
  // The sidebar's status tab: 'all', 'low' or 'out'.
  currentFilter: 'all',
  // False while items holds only the list's first rows, drawn at the start
  // ahead of the whole list.
  listComplete: true,
  // The receive dialog's draft: item id -> { qty, cost } texts as typed.
  recvDraft: new Map(),
  // The order the receive dialog books against ({ id, number, ids: item ids
  // in the order's line order }), or null for a plain delivery.
  recvOrder: null,
  // The business profile as loaded and edited; its currency drives money.
  bizData: { name: '', email: '', currency: 'USD', logo: '' },
  // The interface language (get_language), whose region decides how
  // numbers are typed and shown.
  language: 'en',
};

// The interface language as the page and the document know it.
export function setLanguage(language) {
  state.language = language || 'en';
  if (typeof document !== 'undefined') document.documentElement.lang = state.language;
}

export function cur() {
  return (state.bizData && state.bizData.currency) || 'USD';
}
