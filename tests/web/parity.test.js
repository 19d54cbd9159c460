// The page at fixed frames plays a seed and a script tick for tick as the desktop's headless program does:
// five levels with the test ads (the banner, and a revive's video on the test-ad screen) and a shop visit,
// for three seeds, each page's per-tick state log (window.twinchop.stateLog()) beside `twinchop --headless
// --state-log` of the same seed, script and tuning, compared by the desktop's replay_diff and byte for byte.
// The desktop build (build/twinchop and build/replay_diff, or TWINCHOP_BINARY and TWINCHOP_REPLAY_DIFF) is
// what ./dev test builds before this suite. TWINCHOP_KEEP=1 keeps the runs' folders (logs, reports) in /tmp.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const { execFile, spawnSync } = require('node:child_process');
const { sharedServerAndBrowser, Game } = require('./harness.js');

const ROOT = path.resolve(__dirname, '..', '..');
const BINARY = process.env.TWINCHOP_BINARY || path.join(ROOT, 'build', 'twinchop');
const REPLAY_DIFF = process.env.TWINCHOP_REPLAY_DIFF || path.join(ROOT, 'build', 'replay_diff');
const SCRIPT = fs.readFileSync(path.join(__dirname, 'parity_script.txt'), 'utf8');
const SEEDS = [1, 2, 3];
const ADS = 'fill=1,latency=0.2,duration=1.5';
const TODAY = '20260314';  // the rating check's day, so that a run does not depend on the date
// The headless program's screen is 1080 x 1920: the page's canvas the same, since taps land by it.
const SCREEN = { width: 540, height: 960, deviceScaleFactor: 2 };
const TICKS_PER_FRAME = 32;  // fixed ticks per animation frame: the pages play faster than real time

const missing = [BINARY, REPLAY_DIFF].filter((f) => !fs.existsSync(f));
const SKIP = missing.length ? `no desktop build: ${missing.join(', ')} (cmake --build build --target twinchop replay_diff)` : false;
const env = sharedServerAndBrowser();

// The headless run: its state log and report. Not a blocking call: the page's server, in this process,
// answers its tuning fetch.
async function headless(seed, dir) {
  const data = path.join(dir, 'data');
  const script = path.join(dir, 'script.txt');
  fs.writeFileSync(script, SCRIPT);
  const log = path.join(dir, 'headless.jsonl');
  const report = path.join(dir, 'report.json');
  const args = ['--headless', '--bot', '--levels', '5', '--seed', String(seed), '--data-dir', data, '--script', script,
    '--ads', ADS, '--ad-screen', '--today', TODAY, '--remote-config', env.server.url + 'tuning.json',
    '--state-log', log, '--report', report];
  await new Promise((resolve, reject) => execFile(BINARY, args, (e, out, err) => (e ? reject(new Error(`${e.message}: ${err}`)) : resolve())));
  return { log, report: JSON.parse(fs.readFileSync(report, 'utf8')) };
}

// The page's run of the same, until its state log stops growing (the five attempts played: the page
// then stands still), then the log. Watched through the log's size alone: the page's snapshot is not
// read while the game plays.
async function page(seed) {
  const context = await env.browser.newContext({ viewport: { width: SCREEN.width, height: SCREEN.height },
    deviceScaleFactor: SCREEN.deviceScaleFactor, isMobile: true, hasTouch: true });
  try {
    await context.route('**/parity-script.txt', (route) => route.fulfill({ body: SCRIPT, contentType: 'text/plain' }));
    const query = `fixed=1&ticks=${TICKS_PER_FRAME}&state_log=1&bot=1&levels=5&seed=${seed}&today=${TODAY}` +
      `&ads=${encodeURIComponent(ADS)}&script=parity-script.txt`;
    const game = await Game.openIn(context, env.server.url, { query });
    const size = () => game.page.evaluate(() => {
      const file = Module.UTF8ToString(Module._twinchop_state_log());
      return file ? Module.FS.stat(file).size : -1;
    });
    const deadline = Date.now() + 300000;
    for (let last = -1, still = 0; still < 10 && Date.now() < deadline;) {
      await game.page.waitForTimeout(500);
      const now = await size();
      still = now === last ? still + 1 : 0;
      last = now;
    }
    assert.deepEqual(game.errors, []);
    return game.page.evaluate(() => window.twinchop.stateLog());
  } finally {
    await context.close();
  }
}

describe('the page at fixed frames and the headless program', () => {
  it('agree tick for tick over five levels with ads, a revive and a shop visit, for three seeds',
    { skip: SKIP },
    async () => {
      const dirs = SEEDS.map((seed) => fs.mkdtempSync(path.join(os.tmpdir(), `twinchop-parity-${seed}-`)));
      try {
        const runs = await Promise.all(SEEDS.map((seed, i) => headless(seed, dirs[i])));
        runs.forEach(({ report }, i) => {
          // What the replay is meant to hold, so that a change of the game cannot leave it testing less.
          const seed = SEEDS[i];
          assert.equal(report.attempts.length, 5, `seed ${seed}: five attempts`);
          assert.ok(report.attempts.some((a) => a.revives > 0), `seed ${seed}: no revive`);
          assert.ok(report.events.some((e) => e.type === 'ad' && e.what === 'rewarded shown'), `seed ${seed}: no video`);
          assert.ok(report.events.some((e) => e.type === 'screen' && e.screen === 'ShopKnife'), `seed ${seed}: no shop visit`);
        });
        // The three pages at once: each waits on its own animation frames.
        const logs = await Promise.all(SEEDS.map((seed) => page(seed)));
        const results = SEEDS.map((seed, i) => {
          const file = path.join(dirs[i], 'page.jsonl');
          fs.writeFileSync(file, logs[i]);
          const diff = spawnSync(REPLAY_DIFF, [runs[i].log, file], { encoding: 'utf8' });
          const same = fs.readFileSync(runs[i].log).equals(fs.readFileSync(file));
          return { seed, ticks: runs[i].report.frames, status: diff.status, said: (diff.stdout + diff.stderr).trim(), same };
        });
        for (const r of results) console.log(`parity seed ${r.seed}: ${r.ticks} ticks: ${r.said}${r.same ? ', byte for byte' : ''}`);
        for (const r of results) {
          assert.equal(r.status, 0, `seed ${r.seed}: ${r.said}`);
          assert.ok(r.same, `seed ${r.seed}: the logs read the same but differ in bytes`);
        }
      } finally {
        if (!process.env.TWINCHOP_KEEP) for (const d of dirs) fs.rmSync(d, { recursive: true, force: true });
      }
    });
});
