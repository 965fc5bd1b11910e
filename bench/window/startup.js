'use strict';
// Cold start to the first answered bridge call, beside a floor measured in
// the same run: the bare WebKitGTK window of bench/window/floor.cpp, which
// loads an empty page from a custom scheme and answers one message.
//
// Each start gets a fresh home folder (no store, no web view cache). The
// program build used is corvantis-inventory-startup-probe: the program as
// users run it, plus a line on stdout with the CLOCK_MONOTONIC time of its
// first answered call, after which it ends. Node's hrtime reads the same clock.
//
// With CORVANTIS_BENCH_STORE set to a store file, every start of the program
// finds a copy of it in its fresh home, so the start includes opening that
// store (and the daily backup that a store without backups is due).
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { makeHome, processesOf, waitFor } = require('../../tests/e2e/lib/app');

const RUNS = Number(process.argv[2] || 10);
const buildDir = path.resolve(process.env.CORVANTIS_BUILD_DIR);
const programs = {
  floor: path.join(buildDir, 'host', 'corvantis-window-floor'),
  program: path.join(buildDir, 'host', 'corvantis-inventory-startup-probe'),
};

const seedStore = process.env.CORVANTIS_BENCH_STORE;

function startOnce(binary) {
  const home = makeHome('start');
  if (seedStore && binary === programs.program) {
    fs.mkdirSync(home.dataDir, { recursive: true });
    fs.copyFileSync(seedStore, home.dbPath);
  }
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(binary, [], { env: { ...process.env, ...home.env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => (stdout += c));
    child.stderr.on('data', (c) => (stderr += c));
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.on('exit', async (code) => {
      clearTimeout(timer);
      // Its web processes end a little after it and write into the home
      // until they do.
      await waitFor(() => processesOf(home).length === 0, { timeout: 20000, what: 'the web processes to end' })
        .catch(() => {});
      home.remove();
      const match = stdout.match(/first-answer-ns (\d+)/);
      if (!match) {
        reject(new Error(`${path.basename(binary)} gave no answer time (exit ${code}):\n${stderr}`));
        return;
      }
      resolve(Number(BigInt(match[1]) - started) / 1e6);
    });
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

(async () => {
  const times = { floor: [], program: [] };
  // One start of each first, not counted: it brings the binaries and the
  // WebKit libraries into the page cache for both alike.
  await startOnce(programs.floor);
  await startOnce(programs.program);
  for (let i = 0; i < RUNS; i += 1) {
    // Alternate, so that anything else on the machine hits both alike.
    for (const name of i % 2 ? ['program', 'floor'] : ['floor', 'program']) {
      times[name].push(await startOnce(programs[name]));
    }
  }
  const fmt = (ms) => `${ms.toFixed(1)} ms`;
  console.log(`cold start to the first answered bridge call, ${RUNS} starts each` +
              (seedStore ? `, the program on a copy of ${seedStore}` : ''));
  for (const name of ['floor', 'program']) {
    const list = times[name];
    console.log(`  ${name.padEnd(7)} median ${fmt(median(list))}  min ${fmt(Math.min(...list))}  ` +
                `max ${fmt(Math.max(...list))}`);
  }
  const ratio = median(times.program) / median(times.floor);
  // Each pair ran back to back, so its ratio is less swayed by load that
  // comes and goes on the machine.
  const paired = median(times.program.map((ms, i) => ms / times.floor[i]));
  console.log(`  program / floor: ${ratio.toFixed(2)}x (medians), ${paired.toFixed(2)}x (median of pairs); ` +
              `target <= 1.2x -> ${ratio <= 1.2 ? 'met' : 'NOT met'}`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
