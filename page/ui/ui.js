// What every view shares on screen: element lookup, the toast, the narrow
// sidebar panel, the two dialogs' opening and closing, and the one way of
// running a command whose failure the user is told about in a toast.

import { errorText, esc } from '../rules/format.js';
import { t } from '../rules/i18n.js';
import { errorInLanguage } from '../rules/error-text.js';
import { fieldText, readTyped } from '../rules/region.js';
import { state } from '../state.js';

const TOAST_MS = 2400;
const NARROW_MAX_WIDTH = 768;

export const $ = (id) => document.getElementById(id);

// Each call starts its own timer and none is cancelled: a second message
// takes the toast over and the first one's timer hides it.
export function showToast(m) {
  const t = $('toast');
  t.textContent = m;
  t.classList.add('show');
  setTimeout(() => t.classList.remove('show'), TOAST_MS);
}

// A call's answer as { value } or { error }: a read sent ahead that nobody
// ends up using (the write before it failed) rejects nothing unhandled.
export function settled(promise) {
  return promise.then(
    (value) => ({ value }),
    (error) => ({ error }),
  );
}

// A command's error as the user reads it: the core's fixed texts in the
// interface language (the catalog has them), those with a value with the
// value kept (rules/error-text.js), any other as it came.
export const shownError = (e) => errorInLanguage(errorText(e));

// Runs command (a function that calls DB) and answers { value } with its
// result. On failure it shows the toast failure, or failure(shownError) when
// failure is a function, and answers null.
export async function attempt(command, failure) {
  try {
    return { value: await command() };
  } catch (e) {
    showToast(typeof failure === 'function' ? failure(shownError(e)) : failure);
    return null;
  }
}

// Number fields are text fields read the interface language's way
// (rules/region.js): "2,5" in German is 2.5. typedNumber answers NaN for
// a text that is no number there, blank included; typedOrZero reads blank
// as 0; fieldNumber writes a number for a field, so that it reads back.
export const typedNumber = (text) => readTyped(text, state.language);
export const typedOrZero = (text) => (String(text ?? '').trim() === '' ? 0 : typedNumber(text));
export const fieldNumber = (v) => fieldText(v, state.language);

// Whether a number field's text is no number (blank is left to the field's
// own rule).
export const badNumberText = (text) => String(text ?? '').trim() !== '' && Number.isNaN(typedNumber(text));

// Number fields whose text is no number: the first one is marked in the
// error style, focused and named in a toast, so nothing is sent.
// pairs: [[field, words]]. True when one was refused.
export function refuseBadNumbers(pairs) {
  const bad = pairs.find(([el]) => el && badNumberText(el.value));
  if (!bad) return false;
  const [el, words] = bad;
  markFieldError(el);
  el.focus();
  showToast(t('{field} is not a number', { field: words }));
  return true;
}

// The error style stays until the field is typed into again.
export function markFieldError(el) {
  el.classList.add('field-error');
  el.addEventListener('input', () => el.classList.remove('field-error'), { once: true });
}

export function toggleSidebar() {
  $('sidebar').classList.toggle('open');
  $('sidebarBackdrop').classList.toggle('show');
}

export function closeSidebarMobile() {
  if (window.innerWidth > NARROW_MAX_WIDTH) return;
  $('sidebar').classList.remove('open');
  $('sidebarBackdrop').classList.remove('show');
}

export function emptyStateMarkup(message) {
  return (
    '<div class="empty-state"><div class="empty-state__icon">📦</div>' +
    `<div class="empty-state__text">${esc(message)}</div></div>`
  );
}

// One stat card: a figure (markup) over a label.
export function statCard(figure, label, figureClass = '') {
  const cls = figureClass ? 'stat__n ' + figureClass : 'stat__n';
  return `<div class="stat"><div class="${cls}">${figure}</div><div class="stat__l">${label}</div></div>`;
}

// ---------------------------------------------------------------------------
// Dialogs: an overlay of class modal-bg shows while it bears class open; it
// covers the page, so the pointer cannot reach what is behind it, and the
// dialog inside is aria-modal. Opening moves the focus into the dialog (to
// its [data-autofocus] element, else its first field or button); Tab goes
// round the dialog's own stops (tabStaysInDialog, focusStaysInDialog);
// closing gives the focus back to where it was. (Making the rest of the page
// inert instead costs about 90 ms before the dialog is painted at 10,000
// items: WebKit restyles the whole page for it.)

const openers = new Map();

const FOCUSABLE =
  'input:not([type=hidden]):not([hidden]), select, textarea, button:not([hidden]), [tabindex="0"]';

// The open dialog on top: the last open overlay in the document.
function openOverlay() {
  const open = document.querySelectorAll('.modal-bg.open');
  return open.length ? open[open.length - 1] : null;
}

// The dialog's stops that can take the focus now: enabled and shown.
function tabStops(overlay) {
  return [...overlay.querySelectorAll(FOCUSABLE)].filter((el) => !el.disabled && el.getClientRects().length > 0);
}

// Tab from the open dialog's last stop comes round to its first, Shift+Tab
// from its first to its last; in between, the page's own order holds.
export function tabStaysInDialog(event) {
  if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return false;
  const overlay = openOverlay();
  if (!overlay) return false;
  const stops = tabStops(overlay);
  if (!stops.length) return true;
  const first = stops[0];
  const last = stops[stops.length - 1];
  const active = document.activeElement;
  let next = null;
  if (!overlay.contains(active)) next = event.shiftKey ? last : first;
  else if (!event.shiftKey && active === last) next = first;
  else if (event.shiftKey && active === first) next = last;
  if (!next) return false;
  next.focus();
  return true;
}

// Focus that lands behind the open dialog (a script's, or a stop outside
// the dialog's own order) goes back to the dialog's first stop.
export function focusStaysInDialog(event) {
  const overlay = openOverlay();
  if (!overlay || overlay.contains(event.target)) return;
  const [first] = tabStops(overlay);
  if (first) first.focus();
}

export function openDialog(id) {
  const overlay = $(id);
  if (!overlay.classList.contains('open')) openers.set(id, document.activeElement);
  overlay.classList.add('open');
  const target = overlay.querySelector('[data-autofocus]') || overlay.querySelector(FOCUSABLE);
  if (target) target.focus();
  // Whatever offered itself over the page (the Undo toast) gives way.
  document.dispatchEvent(new Event('dialogopen'));
}

export function closeDialog(id) {
  const overlay = $(id);
  overlay.classList.remove('open');
  const opener = openers.get(id);
  openers.delete(id);
  if (opener && opener.isConnected && typeof opener.focus === 'function') opener.focus();
}

// The open dialog's Cancel button, for Escape to press.
export function openDialogCancel() {
  const overlay = openOverlay();
  return overlay ? overlay.querySelector('[data-cancel]') : null;
}
