// The stock count as the page holds it, owned by one object: a copy of the
// store's draft, the writes that keep the store in step with it, the scans
// that came before the draft was read, the lookups over the items and the
// drawing that waits for the next frame. The view's other modules ask it and
// tell it; none of them keeps count state of its own.
//
// The draft lives in the store (get_count, set_count, ...), so a closed
// program loses nothing. The page counts each scan in its copy at once, in
// the order the scans come, however fast a scanner types; the store gets
// one write at a time, in the same order, each carrying the line's whole
// value, so the last write always leaves the store as the page shows it.
//
// The orders that matter are kept here:
// - opening forgets scans meant for a view drawn before, then reads the
//   draft once every write sent before has landed;
// - a scan that comes before the draft is read waits for it (takeScans);
// - a scan whose code is asked of the store holds back the scans behind it
//   until it is answered (answers);
// - a refused write reads the draft again and draws the view anew.

import { state } from '../../state.js';
import { attempt } from '../../ui/ui.js';
import { draftFromStore, placeLine, skuIndex } from '../../rules/count-rules.js';
import { ScanBursts } from '../../rules/scan-burst.js';
import { InOrder } from '../../rules/in-order.js';
import { t } from '../../rules/i18n.js';

class CountSession {
  constructor() {
    // Whether the draft has been read since the view was opened.
    this.loaded = false;
    // The time the count began as the store gives it, '' for one begun
    // here and not read back yet, null when no count is open.
    this.started = null;
    // item id -> counted value
    this.counted = new Map();
    // item id -> the quantity on hand when the line was counted (absent for
    // a line of a draft made before the store kept it)
    this.onHandAt = new Map();
    // item ids, the last one scanned or changed first
    this.order = [];
    // the line drawn highlighted: the last one scanned
    this.hitId = null;
    // what the last scan added to that line (a case's code adds its pack)
    this.hitAdded = 0;
    // The report of the count applied last (rules/count-report.js), kept
    // until it is closed or another count is applied; null when none.
    this.lastReport = null;
    // Called whenever lines come, change or go, or the draft is read: the
    // top bar's mark of an open count follows it.
    this.changed = () => {};
    // The keys coming in, to tell a scanner's bursts from typing (count-keys.js).
    this.keys = new ScanBursts();

    this.writes = Promise.resolve();
    this.resyncWanted = false;
    this.redraw = () => {};
    this.waitingScans = [];
    // What each scan found, applied by answered in the order the scans came:
    // a code asked of the store answers after a SKU scanned behind it.
    this.answered = () => {};
    this.answers = new InOrder((answer) => this.answered(answer));
    this.restDrawPending = false;
    this.lookupsFor = null;
    this.byId = new Map();
    this.index = new Map();
  }

  // Settles once every write sent so far has landed.
  writesDone() {
    return this.writes;
  }

  queueWrite(command) {
    this.writes = this.writes.then(async () => {
      const done = await attempt(command, (text) => text || t('Count not saved'));
      if (!done) this.resyncWanted = true;
    });
    // A refused write leaves the page ahead of the store: read it again.
    this.writes.then(() => {
      if (!this.resyncWanted) return;
      this.resyncWanted = false;
      this.read().then(() => this.redraw());
    });
  }

  // Reads the draft once every write sent before has landed; false when the
  // store could not answer.
  async read() {
    const got = await this.writes.then(() => attempt(() => DB.getCount(), t('Could not load the count')));
    if (!got) return false;
    Object.assign(this, draftFromStore(got.value), { hitId: null, hitAdded: 0, loaded: true });
    this.changed();
    return true;
  }

  // Reads the draft for a view that draws it with redraw, which is called
  // again whenever the draft has to be read anew. Scans that waited for a
  // view drawn before belong to that one and are dropped.
  open(redraw) {
    this.loaded = false;
    this.waitingScans = [];
    this.answers.clear();
    this.redraw = redraw;
    return this.read();
  }

  // A scan of text: true when the draft is read and it can be counted now,
  // else it waits for takeScans.
  scanNowOrLater(text) {
    if (this.loaded) return true;
    this.waitingScans.push(text);
    return false;
  }

  // The scans that waited for the draft, in order; they are handed out once.
  takeScans() {
    const scans = this.waitingScans;
    this.waitingScans = [];
    return scans;
  }

  // Sets the count of item id and sends it to the store; the line goes to
  // the top unless toTop is false. Answers the place the line had (the old
  // number of lines for a new one). The store notes the quantity on hand
  // when the count changes; the page notes the one it shows.
  setLine(id, value, { toTop = true } = {}) {
    if (this.counted.get(id) !== value) {
      const it = this.lookups().byId.get(id);
      if (it) this.onHandAt.set(id, Number(it.quantity) || 0);
    }
    this.counted.set(id, value);
    const from = placeLine(this.order, id, toTop);
    if (this.started === null) this.started = '';
    this.queueWrite(() => DB.setCount(id, value));
    this.changed();
    return from;
  }

  removeLine(id) {
    this.counted.delete(id);
    this.onHandAt.delete(id);
    this.order = this.order.filter((x) => x !== id);
    if (this.hitId === id) this.hitId = null;
    this.queueWrite(() => DB.removeCountLine(id));
    this.changed();
  }

  // After the store emptied the draft (applied or discarded).
  forget() {
    Object.assign(this, { started: null, counted: new Map(), onHandAt: new Map(), order: [], hitId: null });
    this.changed();
  }

  // Whether a count is open: begun and neither applied nor discarded.
  isOpen() {
    return this.started !== null || this.counted.size > 0;
  }

  // Lookups over state.items, made again when the list has been reloaded.
  lookups() {
    if (this.lookupsFor !== state.items) {
      this.lookupsFor = state.items;
      this.byId = new Map(state.items.map((it) => [Number(it.id), it]));
      this.index = skuIndex(state.items);
    }
    return { byId: this.byId, index: this.index };
  }

  // Runs draw after the next frame is painted, once for however many asks
  // come before it runs.
  drawAfterPaint(draw) {
    if (this.restDrawPending) return;
    this.restDrawPending = true;
    requestAnimationFrame(() =>
      setTimeout(() => {
        this.restDrawPending = false;
        draw();
      }),
    );
  }
}

export const count = new CountSession();
