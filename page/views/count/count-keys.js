// A barcode scanner types into whatever has the focus, and a click during a
// burst moves the focus while the rest of the burst is still on its way. So
// while the count is shown, every key of a scanner's burst goes to the scan
// field, in order, wherever it lands: keys that landed elsewhere before the
// burst was recognised are taken back from there (the field gets its text
// back) and the rest never reach it. The focus stays where the user put it,
// and keys typed at a person's pace are left alone
// (rules/scan-burst.js tells the two apart). A scan that begins in a field
// outside the count (the item search, a dialog opened over it) is that
// field's: only a burst already under way follows the focus there.
//
// The pace is read from each keydown's timeStamp, which WebKitGTK takes from
// the X event: the time the key was pressed, not the time the page got it.
// A busy page gets a scanner's keys tens of milliseconds apart, and a click
// can overtake them all (WebKit queues keys and clicks apart), yet their
// times still lie a few milliseconds apart, and a person's typing held back
// the same way keeps its own pace.

import { $ } from '../../ui/ui.js';
import { SCAN_FIELD, scannerKey } from '../../rules/scan-burst.js';
import { count } from './count-session.js';
import { countShown } from './count-lines.js';
import { enterScan } from './count-scan.js';

// Held down with the keys a scanner types; they neither count nor break a burst.
const MODIFIERS = new Set(['Shift', 'CapsLock', 'AltGraph']);

// What a field held before a key landed in it, to put back should the key
// turn out to be a scanner's.
function contentOf(el) {
  if (!(el instanceof Element) || !el.matches('input, textarea, select')) return null;
  // Number fields have no selection (null).
  const start = 'selectionStart' in el ? el.selectionStart : null;
  return { value: el.value, start, end: start === null ? null : el.selectionEnd };
}

// Gives a field its text back, and tells its listeners as typing would.
function putBack(el, was) {
  if (!was || el.value === was.value) return;
  el.value = was.value;
  if (was.start !== null) el.setSelectionRange(was.start, was.end);
  el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));
}

// A key of a burst, as it would have been typed into the scan field.
function typeIntoScan(key) {
  if (key === 'Enter') {
    enterScan();
    return;
  }
  const field = $('countScan');
  field.setRangeText(key, field.selectionStart, field.selectionEnd, 'end');
}

// A keydown listener for the window's capture phase, ahead of every other.
export function scannerKeydown(event) {
  if (!countShown() || MODIFIERS.has(event.key)) return;
  if (!scannerKey(event)) {
    count.keys.interrupt();
    return;
  }
  const own = event.target === document.body || $('countView').contains(event.target);
  if (!own && !count.keys.continues(event.timeStamp)) {
    count.keys.interrupt();
    return;
  }
  const at = event.target === $('countScan') ? SCAN_FIELD : event.target;
  const got = count.keys.press({ time: event.timeStamp, key: event.key, target: at, before: contentOf(event.target) });
  const restored = new Set();
  for (const press of got.takeBack) {
    if (!restored.has(press.target)) {
      restored.add(press.target);
      putBack(press.target, press.before);
    }
    typeIntoScan(press.key);
  }
  if (!got.toScan) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  typeIntoScan(event.key);
}
