// The toast that offers "Undo" for 10 seconds after a write that booked
// movements (a quick adjustment, a delivery, an applied count, an import).
// The button or Ctrl+Z while it shows books the opposite movements and puts
// every item back as it was.

import { esc } from '../rules/format.js';
import { $, showToast } from '../ui/ui.js';
import { commit } from './refresh.js';

export const UNDO_MS = 10000;

let offer = null; // { ids, timer } while the toast offers Undo

export function endOffer() {
  if (!offer) return;
  clearTimeout(offer.timer);
  offer = null;
  const box = $('undoToast');
  if (box) box.classList.remove('show');
}

// Shows message with "Undo" for the movements ids (read by last_movements
// right behind the write).
export function showUndoOffer(message, ids) {
  showToast(message);
  endOffer();
  const box = $('undoToast');
  if (!ids.length || !box) return;
  box.innerHTML =
    '<button type="button" class="undo-toast__button" data-action="undoLast">Undo</button>' +
    `<span class="undo-toast__hint">${esc(message)} \u2014 Ctrl+Z</span>`;
  box.classList.add('show');
  offer = { ids, timer: setTimeout(endOffer, UNDO_MS) };
}

// Books the opposites, then the list, and the open item's figures and
// movements are drawn again.
export async function undoLast() {
  if (!offer) return;
  const { ids } = offer;
  endOffer();
  await commit(() => DB.undo(ids), { reload: true, failed: (text) => text || 'Undo failed', toast: 'Undone' });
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
