// The toast that offers "Undo" for 10 seconds after a write that booked
// movements (a quick adjustment, a delivery, an applied count, an import).
// Its button books the opposite movements and puts every item back as it
// was; so does Ctrl+Z, but only while one of those items is open in the
// editor and the focus is not in a field typed in, whose Ctrl+Z is the
// typing's own. The toast after an undo says what it undid.

import { state } from '../state.js';
import { esc, plain, reasonText } from '../rules/format.js';
import { t, tn } from '../rules/i18n.js';
import { $, settled, showToast } from '../ui/ui.js';
import { commit } from './refresh.js';

export const UNDO_MS = 10000;

// { ids, timer, rows } while the toast offers Undo; rows are the booked
// movements as the journal lists them, once read.
let offer = null;

export function endOffer() {
  if (!offer) return;
  clearTimeout(offer.timer);
  offer = null;
  const box = $('undoToast');
  if (box) box.classList.remove('show');
}

const MINUS = '\u2212';
const signed = (change) => (change < 0 ? MINUS + plain(-change, state.language) : '+' + plain(change, state.language));

// What an undo of the movements rows undid, in words: "Undone: −1 Hammer,
// sold 1"; several are counted and the first few named.
export function undoneText(rows, count) {
  const moved = (row) => `${signed(Number(row.change) || 0)} ${row.name}`;
  if (rows.length === 1 && count === 1) {
    const [row] = rows;
    if (!row.reason) return t('Undone: {movement}', { movement: moved(row) });
    return t('Undone: {movement}, {reason}', { movement: moved(row), reason: reasonText(row.reason) });
  }
  const named = rows.slice(0, 3).map(moved);
  const more = count > named.length ? ', \u2026' : '';
  if (!named.length) return tn('Undone: {n} movement', 'Undone: {n} movements', count);
  return tn('Undone: {n} movement ({movements})', 'Undone: {n} movements ({movements})', count, {
    movements: named.join(', ') + more,
  });
}

// The movements ids as the journal lists them: the newest movements, which
// they are right after the write that booked them.
async function bookedRows(ids) {
  const wanted = new Set(ids.map(Number));
  const got = await settled(DB.listMovements({ limit: Math.min(ids.length + 20, 500) }));
  if (got.error !== undefined) return [];
  const rows = (got.value && got.value.rows) || [];
  return rows.filter((row) => wanted.has(Number(row.id))).reverse();
}

// Ctrl+Z undoes the offer when the item open in the editor is one it moved.
const ownsScreen = (current) =>
  current.rows.length > 0 &&
  state.view === 'editor' &&
  current.rows.some((row) => Number(row.item_id) === state.currentId);

// Shows message with "Undo" for the movements ids (read by last_movements
// right behind the write); with toast false the plain toast already shows it.
export async function showUndoOffer(message, ids, toast = true) {
  if (toast) showToast(message);
  endOffer();
  const box = $('undoToast');
  if (!ids.length || !box) return;
  const current = { ids, rows: [], timer: setTimeout(() => offer === current && endOffer(), UNDO_MS) };
  offer = current;
  const draw = () => {
    const hint = ownsScreen(current) ? ' \u2014 Ctrl+Z' : '';
    box.innerHTML =
      `<button type="button" class="undo-toast__button" data-action="undoLast">${esc(t('Undo'))}</button>` +
      `<span class="undo-toast__hint">${esc(message)}${hint}</span>`;
  };
  draw();
  box.classList.add('show');
  current.rows = await bookedRows(ids);
  if (offer === current) draw();
}

// Books the opposites, then the list, and the open item's figures and
// movements are drawn again.
export async function undoLast() {
  if (!offer) return;
  const { ids, rows } = offer;
  endOffer();
  await commit(() => DB.undo(ids), {
    reload: true,
    failed: (text) => text || t('Undo failed'),
    toast: undoneText(rows, ids.length),
  });
}

// A field whose own Ctrl+Z undoes its typing: any field typed in. An
// editor field that holds just what was drawn (the quantity ready after a
// sale) has nothing of its own to undo.
function fieldWithTyping(el) {
  if (!el) return false;
  const isField =
    el.isContentEditable ||
    el.tagName === 'TEXTAREA' ||
    (el.tagName === 'INPUT' && !['button', 'checkbox', 'radio', 'submit', 'reset', 'file'].includes(el.type));
  if (!isField) return false;
  const drawn = state.view === 'editor' && state.editor && state.editor.drawn;
  if (drawn && el.id in drawn && $('mainArea').contains(el)) return el.value !== drawn[el.id];
  return true;
}

// Ctrl+Z while the toast offers Undo for the item on screen.
export function undoKeydown(event) {
  if (!offer || !event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return false;
  if (event.key !== 'z' && event.key !== 'Z') return false;
  if (fieldWithTyping(event.target) || !ownsScreen(offer)) return false;
  undoLast();
  return true;
}

export const actions = {
  undoLast: () => undoLast(),
};
