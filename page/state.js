// The page's one piece of mutable state, shared by every view. Each field
// keeps the name it has always had; views read and write them here.

export const state = {
  // Item records as list_items last returned them, in that order (by name).
  items: [],
  // The item open in the editor; null for a new item, the report or nothing.
  currentId: null,
  // The editor's record and the field texts as drawn, to tell unsaved edits:
  // { item, drawn: { fieldId: text } }; null before the first editor.
  editor: null,
  // The sidebar's status tab: 'all', 'low' or 'out'.
  currentFilter: 'all',
  // True while the report fills the main area.
  onReport: false,
  // The receive dialog's draft: item id -> { qty, cost } texts as typed.
  recvDraft: new Map(),
  // The business profile as loaded and edited; its currency drives money.
  bizData: { name: '', email: '', currency: 'USD', logo: '' },
};

export function cur() {
  return (state.bizData && state.bizData.currency) || 'USD';
}
