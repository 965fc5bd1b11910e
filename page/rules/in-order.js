// Answers applied in the order their questions were asked. A scan found in
// the page's own list is answered at once; one asked of the store answers
// later, and a scan behind it must wait for it, or a burst would be
// counted out of order.

export class InOrder {
  // apply(answer) is called once per push, in push order.
  constructor(apply) {
    this.apply = apply;
    this.queue = [];
    this.flushing = false;
  }

  // answer is a value, applied at once when nothing waits before it, or a
  // promise, applied once it settles and everything before it is applied.
  // A promise that fails is applied as undefined.
  push(answer) {
    const entry = { settled: true, answer };
    if (answer && typeof answer.then === 'function') {
      entry.settled = false;
      const settle = (value) => {
        entry.settled = true;
        entry.answer = value;
        this.flush();
      };
      answer.then(settle, () => settle(undefined));
    }
    this.queue.push(entry);
    this.flush();
  }

  // How many answers wait to be applied.
  get waiting() {
    return this.queue.length;
  }

  // Forgets the answers not applied yet (they belong to a view drawn before).
  clear() {
    this.queue = [];
  }

  flush() {
    // An apply that pushes again is applied by the loop already running.
    if (this.flushing) return;
    this.flushing = true;
    try {
      while (this.queue.length && this.queue[0].settled) this.apply(this.queue.shift().answer);
    } finally {
      this.flushing = false;
    }
  }
}
