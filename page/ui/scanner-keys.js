// A barcode scanner types into whatever has the focus, and a click during a
// burst moves the focus while the rest of the burst is still on its way. So
// while a place that takes scans is shown (the count, the receive dialog),
// every key of a scanner's burst goes to that place's scan field, in order,
// wherever it lands: keys that landed elsewhere before the burst was
// recognised are taken back from there (the field gets its text back) and
// the rest never reach it. The focus stays where the user put it, and keys
// typed at a person's pace are left alone (rules/scan-burst.js tells the two
// apart). A scan that begins in a field outside the place is that field's:
// only a burst already under way follows the focus there.
//
// The pace is read from each keydown's timeStamp, which WebKitGTK takes from
// the X event: the time the key was pressed, not the time the page got it.
// A busy page gets a scanner's keys tens of milliseconds apart, and a click
// can overtake them all (WebKit queues keys and clicks apart), yet their
// times still lie a few milliseconds apart, and a person's typing held back
// the same way keeps its own pace.

import { SCAN_FIELD, scannerKey } from '../rules/scan-burst.js';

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

// A key of a burst, as it would have been typed into the place's scan field.
function typeInto(place, key) {
  if (key === 'Enter') {
    place.enter();
    return;
  }
  const field = place.field();
  field.setRangeText(key, field.selectionStart, field.selectionEnd, 'end');
}

// places: the places that take scans, the first shown one taking the keys:
//   shown()       whether it is on screen now;
//   owns(el)      whether a key landing on el is typed in the place;
//   field()       its scan field;
//   enter()       Enter in the scan field (the field's text is scanned);
//   keys          its ScanBursts.
// Answers a keydown listener for the window's capture phase, ahead of every
// other.
export function scannerKeydownFor(places) {
  return (event) => {
    const place = places.find((p) => p.shown());
    if (!place || MODIFIERS.has(event.key)) return;
    const { keys } = place;
    if (!scannerKey(event)) {
      keys.interrupt();
      return;
    }
    if (!place.owns(event.target) && !keys.continues(event.timeStamp)) {
      keys.interrupt();
      return;
    }
    const at = event.target === place.field() ? SCAN_FIELD : event.target;
    const got = keys.press({ time: event.timeStamp, key: event.key, target: at, before: contentOf(event.target) });
    const restored = new Set();
    for (const press of got.takeBack) {
      if (!restored.has(press.target)) {
        restored.add(press.target);
        putBack(press.target, press.before);
      }
      typeInto(place, press.key);
    }
    if (!got.toScan) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    typeInto(place, event.key);
  };
}
