#!/usr/bin/env node
// Measures the web build (not a test: its figures go in reports): the size of the page's files, raw and
// gzipped; the time from navigation to the first frame in headless Chromium; the frame time there; and
// the game's work per frame at combo 5 with the CPU throttled 4x; a --bot run in the page beside the
// desktop's headless report for the same seed.
// Usage: node tests/web/measure.js [--seed N] [--headless-binary build/twinchop] [--beside OTHER_SITE_DIR]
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

(async () => {
  // Every file the site serves (the compressed copies go out in their originals' place).
  const walk = (dir, prefix = '') => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name), prefix + e.name + '/') : [prefix + e.name]);
  for (const f of walk(site).filter((n) => !/\.(br|gz)$/.test(n)).sort()) {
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
    for (const dpr of [1, 2]) {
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
    // the autoplayer at 1/60 s a frame (so that it plays as headless, whatever the frame rate) until combo 5,
    // the game's own work per frame (play + GL calls) over windows of 60 frames while the combo stays 5.
    for (const rate of [1, 4]) {
      const game = await Game.open(browser, server.url, { query: `bot=1&fixed=1&seed=${seed}` });
      await game.cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await game.until('combo 5', (st) => st.screen === 'run' && st.combo === 5, 300000);
      const means = [];
      let worst = 0;
      let frames = -1;
      while (means.length < 5) {
        const st = await game.state();
        if (st.screen !== 'run' || st.combo !== 5) break;
        if (st.combo === 5 && st.frames >= frames + 60) {
          if (frames >= 0) { means.push(st.frame_ms); worst = Math.max(worst, st.frame_ms_max); }
          frames = st.frames;
        }
        await game.page.waitForTimeout(100);
      }
      const s = await game.state();
      console.log(`CPU ${rate}x slower, dpr 2 (${s.size.join('x')} px), combo 5: game frame (play + GL calls) mean per 60 frames ` +
        `${means.map((m) => m.toFixed(2)).join(', ') || '(no whole window at combo 5)'} ms; longest frame ${worst.toFixed(2)} ms (goals: under 4 ms, none over 8 ms)`);
      await game.close();
    }

    // The autoplayer in the page at 1/60 s a frame, beside the headless run of the same seed.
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
