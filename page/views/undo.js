// The toast that offers "Undo" for 10 seconds after a write that booked
// movements (a quick adjustment, a delivery, an applied count, an import).
// The button or Ctrl+Z while it shows books the opposite movements and puts
// every item back as it was.

import { esc } from '../rules/format.js';
import { $, attempt, showToast } from '../ui/ui.js';
import { afterWrite } from './refresh.js';

export const UNDO_MS = 10000;

let offer = null; // { ids, timer } while the toast offers Undo

export function endOffer() {
  if (!offer) return;
  clearTimeout(offer.timer);
  offer = null;
  const box = $('undoToast');
  if (box) box.classList.remove('show');
}

// Shows message in the toast, and beside it "Undo" for the movements the
// latest write booked (nothing more when it booked none). Call it right after
// the write, before any other write.
export async function offerUndo(message) {
  showToast(message);
  let ids = [];
  try {
    ids = (await DB.lastMovements()) || [];
  } catch (e) {
    ids = [];
  }
  showUndoOffer(message, ids, false);
}

// Shows message with "Undo" for the movements ids (read by last_movements
// right behind the write); with toast false the plain toast already shows it.
export function showUndoOffer(message, ids, toast = true) {
  if (toast) showToast(message);
  endOffer();
  const box = $('undoToast');
  if (!ids.length || !box) return;
  box.innerHTML =
    '<button type="button" class="undo-toast__button" data-action="undoLast">Undo</button>' +
    `<span class="undo-toast__hint">${esc(message)} \u2014 Ctrl+Z</span>`;
  box.classList.add('show');
  offer = { ids, timer: setTimeout(endOffer, UNDO_MS) };
}

// After an undo or a reversal: the list, and the open item's figures and
// movements.
export async function refreshAfterCorrection() {
  await afterWrite({ reload: true });
}

export async function undoLast() {
  if (!offer) return;
  const { ids } = offer;
  endOffer();
  const done = await attempt(() => DB.undo(ids), (text) => text || 'Undo failed');
  if (!done) return;
  showToast('Undone');
  await refreshAfterCorrection();
}

// Ctrl+Z while the toast offers Undo.
export function undoKeydown(event) {
  if (!offer || !event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return false;
  if (event.key !== 'z' && event.key !== 'Z') return false;
  undoLast();
  return true;
}

export const actions = {
  undoLast: () => undoLast(),
};
