// Which view the main area shows, and what the rest of the page may ask of
// it without importing it. A view takes the main area with showView, naming
// itself (state.view) and handing over what only it knows:
//   redraw(change): draws it again after a write, from the items as now in
//     state.items (views/refresh.js); change is { ids: Set of the items the
//     write touched, full: everything was read again, money: the currency
//     changed, saved: the editor's typing was stored, reads: what was read
//     behind the write }.
//   reads(ids): the reads of its own to send right behind a write to the
//     items ids (optional; handed back as change.reads.view).
//   mayLeave(): true when the user may go elsewhere (nothing typed, or the
//     user gave it up).
// Whatever the store holds beyond one view (the business profile, the
// count's draft behind the top bar's mark) is read again by the listeners
// of onWholeStore after an import, a restore or another process's write,
// whichever view is shown.
//
// Views do not import each other: what one view offers the others (opening
// it in a certain way, the undo offer) is provided by main.js under a name
// and asked for by that name.

import { state } from '../state.js';

const none = { name: 'none' };
let current = none;

export function showView(name, hooks = {}) {
  state.view = name;
  current = { ...hooks, name };
}

// The hooks of the view shown now; none when the view set state.view
// without them.
export function currentView() {
  return current.name === state.view ? current : { name: state.view };
}

// Before anything else takes the main area: true when the view shown may go.
export function mayLeaveView() {
  const view = currentView();
  return view.mayLeave ? view.mayLeave() : true;
}

const wholeStoreListeners = [];

export function onWholeStore(listener) {
  wholeStoreListeners.push(listener);
}

// Runs every listener, together; answers once all are done.
export function wholeStoreRead() {
  return Promise.all(wholeStoreListeners.map((listener) => listener()));
}

const provided = new Map();

// table: name -> function; each name once.
export function provide(table) {
  for (const [name, fn] of Object.entries(table)) {
    if (provided.has(name)) throw new Error(`two providers for ${name}`);
    provided.set(name, fn);
  }
}

export function ask(name, ...args) {
  const fn = provided.get(name);
  if (!fn) throw new Error(`nothing provides ${name}`);
  return fn(...args);
}
