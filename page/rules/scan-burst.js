// Telling a barcode scanner's keys from a person's. A scanner types a code
// and Enter with a few milliseconds between keys; a person leaves tens of
// milliseconds or more between most keys, and never three in a row that
// close. The count hands every key of a scanner run to its scan field,
// wherever the focus happens to be when the key comes: a click during a
// burst moves the focus while the rest of the burst is still on its way.
//
// A run is keys each at most GAP_MS after the one before. It is a scanner's
// once it is RUN_KEYS long, or ends in Enter after two keys or more, or has
// keys that landed in two places (the focus moved in the middle of a run,
// which no one typing does). Until then its keys land where they are typed;
// once it is known, those that landed outside the scan field are taken back
// from where they landed and given to the scan, in order, and the rest of
// the run goes to the scan as it comes. A known run goes on through pauses
// of up to HOLD_MS: a busy computer can hold a scanner's keys back for a
// moment, and no one types at a keyboard that soon after a scan.

export const GAP_MS = 30;
export const HOLD_MS = 200;
export const RUN_KEYS = 4;

// The place of a key that the scan field itself received.
export const SCAN_FIELD = 'scan';

// Whether a keydown is one a scanner types: a printable character or Enter,
// with no modifier but Shift.
export function scannerKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return false;
  return event.key === 'Enter' || [...String(event.key)].length === 1;
}

export class ScanBursts {
  // splitByPlace: a key landing somewhere else than the one before starts a
  // new run until the run is known to be a scanner's. For a place whose
  // fields are typed into one after the other (the receive dialog's lines),
  // where quick typing in one field and then another is a person's.
  constructor({ gap = GAP_MS, hold = HOLD_MS, runKeys = RUN_KEYS, splitByPlace = false } = {}) {
    this.gap = gap;
    this.hold = hold;
    this.runKeys = runKeys;
    this.splitByPlace = splitByPlace;
    this.lastTime = null;
    this.run = [];
    this.scanner = false;
  }

  // A key pressed: its time (ms), key ('a', 'Enter'), where it lands (an
  // element, or SCAN_FIELD) and what to put back there should it be taken
  // (anything; it is handed back untouched). Answers whether the key goes
  // to the scan instead of where it lands (never for one that lands in the
  // scan field), and the keys of the run that landed elsewhere and go to the
  // scan before it, oldest first.
  press({ time, key, target, before = null }) {
    const moved = this.splitByPlace && !this.scanner && this.run.length && this.run.at(-1).target !== target;
    if (moved || !this.continues(time)) {
      this.run = [];
      this.scanner = false;
    }
    this.lastTime = time;
    const press = { key, target, before };
    this.run.push(press);
    if (!this.scanner) this.scanner = this.looksScanned(key);
    if (!this.scanner) return { toScan: false, takeBack: [] };
    const takeBack = this.run.filter((p) => p !== press && p.target !== SCAN_FIELD && !p.taken);
    for (const p of this.run) p.taken = true;
    return { toScan: target !== SCAN_FIELD, takeBack };
  }

  // Whether a key pressed at time would go on with the run under way.
  continues(time) {
    if (this.lastTime === null) return false;
    const since = time - this.lastTime;
    return since >= 0 && since <= (this.scanner ? this.hold : this.gap);
  }

  // Any other key (Tab, an arrow, a shortcut) ends the run.
  interrupt() {
    this.lastTime = null;
    this.run = [];
    this.scanner = false;
  }

  looksScanned(key) {
    if (this.run.length >= this.runKeys) return true;
    if (key === 'Enter' && this.run.length >= 3) return true;
    return new Set(this.run.map((p) => p.target)).size > 1;
  }
}
