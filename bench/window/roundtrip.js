'use strict';
// Median round trip of a trivial command (list_items on an empty store)
// through the real bridge of the real program window: 1,000 calls one after
// another, timed inside the page.
//
// WebKit gives pages a clock of 1 ms steps, too coarse for one call, so the
// calls are timed in blocks of BLOCK back-to-back calls and the figures are
// per call within a block: the median is the median of the 1000 / BLOCK
// block means. With 10 calls a block of several milliseconds is measured to
// within one clock step.
const { launch } = require('../../tests/e2e/lib/app');

const CALLS = 1000;
const BLOCK = 10;

function measure(calls, block, done) {
  const bridge = window.corvantisBridge;
  const perCall = [];
  let start = 0;
  const one = (i) => {
    if (i % block === 0) {
      const now = performance.now();
      if (i > 0) perCall.push((now - start) / block);
      start = now;
    }
    if (i === calls) {
      done(perCall);
      return;
    }
    bridge.invoke('list_items').then(() => one(i + 1), (err) => done({ err }));
  };
  // Warm up first, so the figure is the steady state and not the first call.
  let warm = 0;
  const warmUp = () => bridge.invoke('list_items').then(() => (++warm < 50 ? warmUp() : one(0)));
  warmUp();
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))];
}

(async () => {
  const app = await launch();
  try {
    const resolution = await app.script(() => {
      let smallest = Infinity;
      let last = performance.now();
      for (let i = 0; i < 100000; i += 1) {
        const now = performance.now();
        if (now > last) smallest = Math.min(smallest, now - last);
        last = now;
      }
      return smallest;
    });
    const started = process.hrtime.bigint();
    const times = await app.asyncScript(measure, CALLS, BLOCK);
    const wallMs = Number(process.hrtime.bigint() - started) / 1e6;
    if (!Array.isArray(times)) throw new Error(`call failed: ${JSON.stringify(times)}`);
    const sorted = [...times].sort((a, b) => a - b);
    const mean = times.reduce((a, b) => a + b, 0) / times.length;
    const fmt = (ms) => `${ms.toFixed(3)} ms`;
    console.log(`round trip of list_items through the bridge: ${CALLS} calls in ${times.length} blocks of ${BLOCK}`);
    console.log(`  timer resolution in the page: ${fmt(resolution)}`);
    console.log(`  whole run seen from outside, warm-up and WebDriver included: ${fmt(wallMs)}`);
    console.log(`  per call: median ${fmt(percentile(sorted, 0.5))}  p90 ${fmt(percentile(sorted, 0.9))}  ` +
                `p99 ${fmt(percentile(sorted, 0.99))}  mean ${fmt(mean)}  max ${fmt(sorted[sorted.length - 1])}`);
    console.log(`  target: median under 1 ms -> ${percentile(sorted, 0.5) < 1 ? 'met' : 'NOT met'}`);
  } finally {
    await app.quit();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
