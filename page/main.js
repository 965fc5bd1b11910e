// The page's entry point: starts the page and routes every DOM event to the
// views. How the page is put together, and how to add a view, is in
// page/README.md. In short: a view module exports `actions`, a table from
// action name to handler(element, event); markup names them in data-action
// (click), data-input (input) or data-change (change) attributes; list the
// module's actions below.

import { focusStaysInDialog, openDialogCancel, tabStaysInDialog, toggleSidebar } from './ui/ui.js';
import { onWholeStore, provide } from './ui/current-view.js';
import { actions as itemListActions } from './views/item-list.js';
import { editorKeydown, newItem, actions as itemEditorActions } from './views/item-editor.js';
import { actions as reportActions } from './views/report.js';
import { actions as insightsActions } from './views/insights.js';
import { openReceiveForOrder, receiveKeydown, actions as receiveActions } from './views/receive/receive.js';
import { bizKeydown, closeBizModal, mayLeaveBizModal, prefillBiz, actions as businessActions } from './views/business.js';
import { actions as shellActions } from './views/shell.js';
import { readCountDraft, actions as countActions } from './views/count/count.js';
import { countScanPlace } from './views/count/count-keys.js';
import { receiveScanKeydown, receiveScanPlace } from './views/receive/receive-scan.js';
import { openAttach, actions as attachActions } from './views/attach-code.js';
import { scannerKeydownFor } from './ui/scanner-keys.js';
import { itemScanPlace } from './views/item-scan.js';
import { keyHandlers, listFocused } from './keyboard.js';
import { loadStoreData } from './views/refresh.js';
import { rememberPageEnglish } from './ui/interface-language.js';
import { actions as backupActions } from './views/backups.js';
import { importKeydown, actions as importActions } from './views/import.js';
import { endOffer, showUndoOffer, undoKeydown, actions as undoActions } from './views/undo.js';
import { actions as journalActions } from './views/journal.js';
import { openReceivedLabels, actions as labelsActions } from './views/labels.js';
import { actions as ordersActions } from './views/orders.js';

const viewActions = [
  { toggleSidebar },
  shellActions,
  itemListActions,
  itemEditorActions,
  reportActions,
  insightsActions,
  receiveActions,
  businessActions,
  countActions,
  backupActions,
  importActions,
  undoActions,
  journalActions,
  labelsActions,
  ordersActions,
  attachActions,
];

function actionTable(tables) {
  const all = new Map();
  for (const table of tables) {
    for (const [name, handler] of Object.entries(table)) {
      if (all.has(name)) throw new Error(`two handlers for the action ${name}`);
      all.set(name, handler);
    }
  }
  return all;
}

const actions = actionTable(viewActions);

// One listener per event type on the document: the nearest element with the
// attribute names the action, which gets that element and the event.
function route(type, attribute) {
  document.addEventListener(type, (event) => {
    const el = event.target instanceof Element ? event.target.closest(`[${attribute}]`) : null;
    if (!el) return;
    const handler = actions.get(el.getAttribute(attribute));
    if (!handler) {
      console.error(`no handler for ${attribute}="${el.getAttribute(attribute)}"`);
      return;
    }
    handler(el, event);
  });
}

route('click', 'data-action');
route('input', 'data-input');
route('change', 'data-change');

// Escape closes the open dialog as its Cancel button does.
function escapeClosesDialog(event) {
  if (event.key !== 'Escape') return false;
  const cancel = openDialogCancel();
  if (!cancel) return false;
  cancel.click();
  return true;
}

// Keys go to the first handler that takes them; a taken key does nothing else.
const keydownHandlers = [
  escapeClosesDialog,
  tabStaysInDialog,
  undoKeydown,
  importKeydown,
  receiveScanKeydown,
  receiveKeydown,
  bizKeydown,
  ...keyHandlers,
  editorKeydown,
];
// What one view offers the others, which ask for it by name
// (ui/current-view.js): views do not import each other.
provide({
  newItem,
  openReceiveForOrder,
  openReceivedLabels,
  attachCode: openAttach,
  showUndoOffer,
  mayLeaveBusiness: mayLeaveBizModal,
  closeBusiness: closeBizModal,
});
// What the store holds beyond one view, read again with the whole store.
onWholeStore(prefillBiz);
onWholeStore(readCountDraft);

// An opened dialog ends the offer to undo: its toast would cover the dialog.
document.addEventListener('dialogopen', endOffer);

// A scanner's keys go to the place that takes scans (the receive dialog,
// the count or the open item) before anything else sees them.
window.addEventListener('keydown', scannerKeydownFor([receiveScanPlace, countScanPlace, itemScanPlace]), true);
document.addEventListener('keydown', (event) => {
  if (event.defaultPrevented || event.isComposing) return;
  if (keydownHandlers.some((handle) => handle(event))) event.preventDefault();
});
document.addEventListener('focusin', listFocused);
document.addEventListener('focusin', focusStaysInDialog);

async function init() {
  rememberPageEnglish();
  await loadStoreData();
}

init();
