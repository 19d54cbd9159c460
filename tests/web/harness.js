// What the browser tests share: the static server over build-web/site, Debian's Chromium in headless
// mode with software WebGL, a phone-shaped page with touch, and fingers that send real multi-point touch
// events through the DevTools protocol (Input.dispatchTouchEvent), as a touch screen would.
'use strict';
const path = require('node:path');
const fs = require('node:fs');
const assert = require('node:assert/strict');
const { chromium } = require('playwright-core');
const { serve } = require('../../web/serve.js');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = process.env.TWINCHOP_WEB_SITE || path.join(ROOT, 'build-web', 'site');
const SCREENSHOTS = path.join(ROOT, 'build-web', 'screenshots');
const CHROMIUM = process.env.TWINCHOP_CHROMIUM || '/usr/bin/chromium';
const PHONE = { width: 360, height: 640, deviceScaleFactor: 2 };  // a common Android phone's CSS viewport

// The site's server; `requests` lists the paths asked for, in order.
async function startServer(root = SITE) {
  if (!fs.existsSync(path.join(root, 'twinchop.wasm'))) throw new Error(`no web build in ${root}: run ./dev web build`);
  const server = await serve({ root, host: '127.0.0.1', port: 0 });
  const requests = [];
  server.on('request', (req) => requests.push(req.url));
  // Kept-alive connections would hold close() open for as long as a page lives.
  const close = () => new Promise((r) => { server.close(r); server.closeAllConnections(); });
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close };
}

const BROWSER_OPTIONS = {
  executablePath: CHROMIUM,
  headless: true,
  // --no-sandbox: CI runs as root, where Chromium's sandbox refuses to start.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--mute-audio'],
};
const PHONE_CONTEXT = (viewport) => ({
  viewport: { width: viewport.width, height: viewport.height },
  deviceScaleFactor: viewport.deviceScaleFactor,
  isMobile: true,
  hasTouch: true,
});

function launch() {
  return chromium.launch(BROWSER_OPTIONS);
}

// A browser with a profile on disk (a fresh one in `dir`), as a player's is: the browser's contexts
// above are incognito ones, where nothing installs. Answers the browser's one context.
function launchWithProfile(dir, viewport = PHONE) {
  return chromium.launchPersistentContext(dir, { ...BROWSER_OPTIONS, ...PHONE_CONTEXT(viewport) });
}

// Touches on one page: each finger keeps its id from touchStart to touchEnd; every event carries the
// fingers still down, so the page sees a real multi-touch sequence.
class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  points() { return [...this.down.entries()].map(([id, p]) => ({ id, x: p.x, y: p.y })); }
  send(type, touchPoints) { return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints }); }
  async start(id, x, y) {
    this.down.set(id, { x, y });
    await this.send('touchStart', this.points());
  }
  async move(id, x, y) {
    this.down.set(id, { x, y });
    await this.send('touchMove', this.points());
  }
  async end(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    await this.send('touchEnd', [{ id, x: p.x, y: p.y }]);
  }
  // The protocol cancels every finger at once; cancelling one is cancelOne below.
  async cancelAll() {
    if (this.down.size === 0) return;
    this.down.clear();
    await this.send('touchCancel', []);
  }
}

class Game {
  static async open(browser, url, { query = '', viewport = PHONE, storage = null } = {}) {
    return Game.openIn(await browser.newContext(PHONE_CONTEXT(viewport)), url, { query, storage });
  }

  // On a page of its own in `context` (closing the game closes the context).
  static async openIn(context, url, { query = '', storage = null } = {}) {
    const page = await context.newPage();
    const game = new Game(context, page, await context.newCDPSession(page));
    page.on('console', (m) => game.console.push(m.text()));
    page.on('pageerror', (e) => game.errors.push(e.message));
    if (storage) await game.seedStorage(url, storage);
    game.navigatedAt = Date.now();
    await page.goto(url + (query ? '?' + query : ''));
    await page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
    return game;
  }

  constructor(context, page, cdp) {
    this.context = context;
    this.page = page;
    this.cdp = cdp;
    this.fingers = new Fingers(cdp);
    this.console = [];
    this.errors = [];
  }

  async seedStorage(url, items) {
    await this.page.goto(url + 'tuning.json');
    await this.page.evaluate((entries) => { for (const [k, v] of entries) localStorage.setItem(k, v); }, Object.entries(items));
  }

  state() { return this.page.evaluate(() => window.twinchop.state()); }

  // Polls the snapshot until `test(state)` holds; fails with the last snapshot and `what`.
  async until(what, test, timeoutMs = 20000) {
    const deadline = Date.now() + timeoutMs;
    let s;
    for (;;) {
      s = await this.state();
      if (test(s)) return s;
      if (Date.now() > deadline) {
        const brief = { scene: s.scene, screen: s.screen, knives: s.knives, combo: s.combo, pointers: s.pointers, paused: s.paused, time: s.time };
        assert.fail(`timed out waiting for ${what}; last state ${JSON.stringify(brief)}; page errors: ${this.errors.join(' | ') || 'none'}`);
      }
      await this.page.waitForTimeout(50);
    }
  }

  // Game seconds (the page's own clock) pass.
  async play(seconds) {
    const start = (await this.state()).time;
    await this.until(`${seconds} s of play`, (s) => s.time >= start + seconds, seconds * 1000 * 20 + 10000);
  }

  // The centre of a shown control, in CSS pixels.
  async controlCentre(name) {
    const s = await this.until(`control '${name}' to show`, (st) => st.controls[name] && st.controls[name].interactable);
    const c = s.controls[name];
    return { x: c.x + c.w / 2, y: c.y + c.h / 2 };
  }

  // A finger down and up on a named control, a few frames apart.
  async tap(name, id = 90) {
    const { x, y } = await this.controlCentre(name);
    await this.fingers.start(id, x, y);
    await this.page.waitForTimeout(60);
    await this.fingers.end(id);
  }

  // The canvas's place on the page (CSS pixels).
  canvasRect() {
    return this.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
  }

  // Where a thumb rests on each half of the game (CSS pixels): low, clear of the heads-up display.
  async thumb(side) {
    const r = await this.canvasRect();
    return { x: r.x + (side === 'left' ? 0.25 : 0.75) * r.w, y: r.y + 0.8 * r.h };
  }

  // Taps `name` until `test(state)` holds: a tap that lands while a screen is still animating in or out
  // is not taken (as for a player), so a second one follows, as a player's would.
  async tapUntil(name, what, test, tries = 3) {
    for (let i = 1; ; ++i) {
      await this.tap(name, 90 + i);
      try {
        return await this.until(what, test, 3000);
      } catch (e) {
        if (i >= tries) throw e;
      }
    }
  }

  async startRun() {
    await this.until('the menu', (s) => s.screen === 'menu');
    return this.tapUntil('start', 'the run', (s) => s.screen === 'run');
  }

  // The browser gives no way to cancel one finger of several: a touchcancel for that finger alone,
  // built from its real touch, goes through the page's own handler the same way.
  cancelOne(id) {
    this.fingers.down.delete(id);
    return this.page.evaluate((touchId) => {
      const canvas = document.getElementById('canvas');
      const r = canvas.getBoundingClientRect();
      const touch = new Touch({ identifier: touchId, target: canvas, clientX: r.width / 2, clientY: r.height / 2 });
      canvas.dispatchEvent(new TouchEvent('touchcancel', { changedTouches: [touch], touches: [], bubbles: true, cancelable: true }));
    }, id);
  }

  // Headless Chromium keeps every tab visible; the page is told it is hidden (or shown) the way a
  // browser tells it, with document.hidden answering accordingly.
  setHidden(hidden) {
    return this.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  }

  async screenshot(name) {
    fs.mkdirSync(SCREENSHOTS, { recursive: true });
    const file = path.join(SCREENSHOTS, name);
    await this.page.screenshot({ path: file });
    return file;
  }

  close() { return this.context.close(); }
}

// A file's tests on one server and one browser: `env.server` and `env.browser` once its `before` has run.
function sharedServerAndBrowser() {
  const { before, after } = require('node:test');
  const env = {};
  before(async () => {
    env.server = await startServer();
    env.browser = await launch();
  });
  after(async () => {
    if (env.browser) await env.browser.close();
    if (env.server) await env.server.close();
  });
  return env;
}

module.exports = { startServer, launch, launchWithProfile, sharedServerAndBrowser, Game, PHONE, SITE, SCREENSHOTS };
