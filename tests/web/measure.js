#!/usr/bin/env node
// Measures the web build (not a test: its figures go in reports): the size of the page's files, raw and
// gzipped; the time from navigation to the first frame in headless Chromium; the frame time there; and
// the game's work per frame at combo 5 with the CPU throttled 4x; a --bot run in the page beside the
// desktop's headless report for the same seed. Figures that have a goal also get a line
// "goal: FIGURE: VALUE (goal OP LIMIT): met" (or "NOT met"), the form ./dev bench gathers.
// Usage: node tests/web/measure.js [--seed N] [--headless-binary build/twinchop] [--beside OTHER_SITE_DIR]
//          [--only PART,...]   parts: sizes, first-frame (five loads at dpr 2), frame, slow-phone, bot
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startServer, launch, Game, PHONE } = require('./harness.js');

const args = process.argv.slice(2);
const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : def; };
const seed = Number(opt('--seed', '1'));
const binary = opt('--headless-binary', path.join(__dirname, '..', '..', 'build', 'twinchop'));
const site = path.join(__dirname, '..', '..', 'build-web', 'site');
const only = opt('--only', null);
const want = (part) => !only || only.split(',').includes(part);
const goal = (figure, value, unit, op, limit) => {
  const met = op === '<' ? value < limit : value <= limit;
  console.log(`goal: ${figure}: ${value.toFixed(2)} ${unit} (goal ${op} ${limit} ${unit}): ${met ? 'met' : 'NOT met'}`);
};

(async () => {
  // Every file the site serves (the compressed copies go out in their originals' place).
  const walk = (dir, prefix = '') => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name), prefix + e.name + '/') : [prefix + e.name]);
  for (const f of want('sizes') ? walk(site) : [].filter((n) => !/\.(br|gz)$/.test(n)).sort()) {
    const size = (name) => (fs.existsSync(path.join(site, name)) ? fs.statSync(path.join(site, name)).size : null);
    const br = size(f + '.br'), gz = size(f + '.gz');
    console.log(`${f}: ${size(f)} bytes` + (br ? `, sent as ${br} (brotli) or ${gz} (gzip)` : ''));
  }
  const server = await startServer();
  const browser = await launch();
  try {
    // --beside DIR: the first frame at dpr 2 of this site and of another build's (say, of the main branch),
    // loaded in turn, seven times each.
    const beside = opt('--beside', null);
    if (beside) {
      const other = await startServer(path.resolve(beside));
      const times = { this: [], other: [] };
      for (let i = 0; i < 7; ++i) {
        for (const [name, s] of [['other', other], ['this', server]]) {
          const game = await Game.open(browser, s.url);
          times[name].push(await game.page.evaluate(() => window.twinchopFirstFrameAt));
          await game.close();
        }
      }
      await other.close();
      const median = (v) => v.sort((x, y) => x - y)[3];
      console.log(`first frame at dpr 2, median of 7 taken in turn: this site ${median(times.this).toFixed(0)} ms, ` +
        `${beside} ${median(times.other).toFixed(0)} ms (ratio ${(median(times.this) / median(times.other)).toFixed(2)})`);
    }
    // The first frame after navigation at dpr 2, five fresh loads (the median is the figure).
    if (want('first-frame')) {
      const times = [];
      for (let i = 0; i < 5; ++i) {
        const game = await Game.open(browser, server.url);
        times.push(await game.page.evaluate(() => window.twinchopFirstFrameAt));
        await game.close();
      }
      times.sort((x, y) => x - y);
      console.log(`first frame at dpr 2, five loads: ${times.map((t) => t.toFixed(0)).join(', ')} ms`);
      goal('web: first frame after navigation at dpr 2, median of 5', times[2] / 1000, 's', '<=', 0.8);
    }
    for (const dpr of want('frame') ? [1, 2] : []) {
      const game = await Game.open(browser, server.url, { viewport: { ...PHONE, deviceScaleFactor: dpr } });
      const firstFrame = await game.page.evaluate(() => window.twinchopFirstFrameAt);
      await game.until('the menu', (s) => s.screen === 'menu');
      await game.tap('start');
      await game.until('the run', (s) => s.screen === 'run');
      await game.page.waitForTimeout(1000);
      const a = await game.state();
      const intervals = await game.page.evaluate(() => new Promise((resolve) => {
        const t = [];
        const step = (now) => { t.push(now); if (t.length < 121) requestAnimationFrame(step); else resolve(t.slice(1).map((v, i) => v - t[i])); };
        requestAnimationFrame(step);
      }));
      const b = await game.state();
      intervals.sort((x, y) => x - y);
      const mean = intervals.reduce((x, y) => x + y, 0) / intervals.length;
      console.log(`dpr ${dpr} (${b.size.join('x')} px): first frame ${firstFrame.toFixed(0)} ms after navigation; ` +
        `frame interval mean ${mean.toFixed(1)} ms, median ${intervals[60].toFixed(1)} ms, p95 ${intervals[114].toFixed(1)} ms; ` +
        `game frame (play + GL calls) ${b.frame_ms.toFixed(2)} ms; ${b.draw_calls} draw calls; ` +
        `game seconds per second ${((b.time - a.time) / (mean * intervals.length / 1000)).toFixed(2)}`);
      await game.close();
    }

    // A slow phone: the CPU throttled 4x (the DevTools protocol's emulation) beside the same run unthrottled,
    // the autoplayer at 1/60 s a frame (so that it plays as headless, whatever the frame rate), the game's own
    // work (play + GL calls) of every frame while the combo is 5 in the run, as the page times it. Beside it,
    // the browser's own account of the longest animation frames (DevTools timeline): wall time against the
    // time the page's thread ran, and the JavaScript collections inside frames, which tell the game's work
    // from the machine's (a thread taken off its core for others runs for less than the frame's wall time).
    if (want('slow-phone')) {
      for (const rate of [1, 4]) {
        const game = await Game.open(browser, server.url, { query: `bot=1&fixed=1&seed=${seed}` });
        await game.cdp.send('Emulation.setCPUThrottlingRate', { rate });
        await game.until('combo 5', (st) => st.screen === 'run' && st.combo === 5, 600000);
        const timeline = [];
        game.cdp.on('Tracing.dataCollected', (e) => timeline.push(...e.value));
        const traced = new Promise((r) => game.cdp.once('Tracing.tracingComplete', r));
        await game.cdp.send('Tracing.start', { transferMode: 'ReportEvents',
          traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-v8.gc'] } });
        const ms = new Map();  // frame number -> ms
        const polls = [];      // [frames, at combo 5 in the run]
        for (;;) {
          const st = await game.state();
          const at5 = st.screen === 'run' && st.combo === 5;
          polls.push([st.frames, at5]);
          st.frame_ms_recent.forEach((v, i) => ms.set(st.frames - st.frame_ms_recent.length + 1 + i, v));
          if (!at5) break;
          await game.page.waitForTimeout(100);
        }
        await game.cdp.send('Tracing.end');
        await traced;
        // A frame is at combo 5 when the polls just before and after it both saw combo 5.
        const frames = [];
        for (let i = 1; i < polls.length; ++i)
          if (polls[i - 1][1] && polls[i][1])
            for (let f = polls[i - 1][0] + 1; f <= polls[i][0]; ++f) if (ms.has(f)) frames.push(f);
        const s = await game.state();
        await game.close();
        if (frames.length === 0) { console.log(`CPU ${rate}x slower: no frame seen at combo 5`); continue; }
        const v = frames.map((f) => ms.get(f)).sort((x, y) => x - y);
        const mean = v.reduce((x, y) => x + y, 0) / v.length;
        const p99 = v[Math.min(v.length - 1, Math.floor(v.length * 0.99))];
        const longest = frames.reduce((a, f) => (ms.get(f) > ms.get(a) ? f : a), frames[0]);
        const fires = timeline.filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X');
        const gcs = timeline.filter((e) => (e.name === 'MinorGC' || e.name === 'MajorGC') && e.ph === 'X');
        const inFrames = gcs.filter((g) => fires.some((f) => f.tid === g.tid && g.ts >= f.ts && g.ts < f.ts + f.dur)).length;
        const worst = fires.sort((a, b) => b.dur - a.dur).slice(0, 3)
          .map((f) => `${(f.dur / 1000).toFixed(1)} wall / ${((f.tdur || 0) / 1000).toFixed(1)} on the thread`).join(', ');
        console.log(`CPU ${rate}x slower, dpr 2 (${s.size.join('x')} px), combo 5, frames ${frames[0]}..${frames[frames.length - 1]} (${frames.length}): ` +
          `game frame (play + GL calls) mean ${mean.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms, longest ${ms.get(longest).toFixed(2)} ms at frame ${longest}; ` +
          `longest animation frames (ms): ${worst || 'none traced'}; JavaScript collections ${gcs.length}, ${inFrames} of them inside a frame`);
        if (rate === 4) {
          goal('web, CPU 4x slower: game frame at combo 5, mean', mean, 'ms', '<', 4);
          goal(`web, CPU 4x slower: game frame at combo 5, longest (frame ${longest})`, ms.get(longest), 'ms', '<=', 8);
        }
      }
    }

    // The autoplayer in the page at 1/60 s a frame, beside the headless run of the same seed.
    if (!want('bot')) return;
    const game = await Game.open(browser, server.url, { query: `bot=1&fixed=1&levels=1&seed=${seed}`, viewport: { ...PHONE, deviceScaleFactor: 1 } });
    const s = await game.until('the attempt to end', (st) => st.attempts.length > 0 && st.attempts[0].result !== 'none', 600000);
    console.log(`page --bot seed ${seed}: ${JSON.stringify(s.attempts[0])} at game time ${s.time.toFixed(3)} s, frame ${s.frames}`);
    await game.close();
    if (fs.existsSync(binary)) {
      const report = path.join(require('node:os').tmpdir(), `twinchop-bot-${seed}.json`);
      const data = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'twinchop-data-'));
      execFileSync(binary, ['--headless', '--bot', '--seed', String(seed), '--levels', '1', '--data-dir', data, '--report', report]);
      const r = JSON.parse(fs.readFileSync(report, 'utf8'));
      const a = r.attempts[0];
      const over = r.events.find((e) => e.type === 'game_over');
      console.log(`headless --bot seed ${seed}: ${JSON.stringify({ level: a.level, result: a.result, score: a.score, max_combo: a.max_combo })}` +
        (over ? ` game over at ${over.t.toFixed(3)} s, frame ${over.frame}` : ''));
    }
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
