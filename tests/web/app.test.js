// The page as a phone's app: installable (the manifest, the icons our renderer drew, the service worker),
// playing offline after the first load, a new build taken at the next launch only, the screen kept awake
// while a run is on, and the back gesture kept inside the game.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startServer, launch, launchWithProfile, Game, PHONE, SITE } = require('./harness.js');

const SMALL = { ...PHONE, deviceScaleFactor: 1 };
const ROOT = path.resolve(__dirname, '..', '..');

let browser;
before(async () => { browser = await launch(); });
after(async () => { if (browser) await browser.close(); });

// Until this page is controlled by the site's service worker, with every file of its build kept.
function workerReady(game) {
  return game.page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
    const keys = await caches.keys();
    return { active: reg.active && reg.active.state, controlled: !!navigator.serviceWorker.controller, caches: keys };
  });
}

// Width and height from a PNG's header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe('installing', () => {
  it('has a manifest with icons drawn from the game, a service worker, and passes the installability check', async () => {
    const server = await startServer();
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'twinchop-profile-'));
    const game = await Game.openIn(await launchWithProfile(profile, SMALL), server.url);
    try {
      const ready = await workerReady(game);
      assert.equal(ready.active, 'activated');
      assert.ok(ready.controlled, 'the first load should be served by the worker once it is active');
      assert.equal(ready.caches.length, 1);
      const { url, errors, data } = await game.cdp.send('Page.getAppManifest');
      assert.ok(url.endsWith('/manifest.webmanifest'), url);
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.short_name, 'Twin Chop');
      assert.equal(manifest.orientation, 'portrait');
      assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
      const { installabilityErrors } = await game.cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      // Each icon is the size it says, and a picture (the models on the theme's colours), not a flat square.
      for (const icon of manifest.icons) {
        const bytes = fs.readFileSync(path.join(SITE, icon.src));
        assert.deepEqual(pngSize(bytes), icon.sizes.split('x').map(Number), icon.src);
      }
      const colours = await game.page.evaluate(async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
        c.drawImage(img, 0, 0);
        const px = c.getImageData(0, 0, img.width, img.height).data;
        const seen = new Set();
        for (let i = 0; i < px.length; i += 4 * 7) seen.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
        return seen.size;
      }, 'icons/icon-512.png');
      assert.ok(colours > 100, `the icon looks flat (${colours} colours)`);
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
      await server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });

  it('sends the program compressed when the browser takes it, as application/wasm', async () => {
    const server = await startServer();
    try {
      for (const [accept, encoding] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['', null]]) {
        const r = await fetch(server.url + 'twinchop.wasm', { headers: { 'Accept-Encoding': accept } });
        assert.equal(r.headers.get('content-type'), 'application/wasm');
        assert.equal(r.headers.get('content-encoding'), encoding, `for Accept-Encoding '${accept}'`);
        const bytes = Buffer.from(await r.arrayBuffer());  // decoded by fetch
        assert.ok(bytes.equals(fs.readFileSync(path.join(SITE, 'twinchop.wasm'))), `the program differs when sent as ${encoding}`);
      }
    } finally {
      await server.close();
    }
  });
});

describe('offline', () => {
  it('plays a level with no network after the first load and keeps the progress', async () => {
    const server = await startServer();
    const game = await Game.open(browser, server.url, { viewport: SMALL });
    try {
      await workerReady(game);
      // No server at all from here, and the browser told it is offline.
      await server.close();
      await game.cdp.send('Network.enable');
      await game.cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await game.page.goto(server.url + '?bot=1&levels=1&seed=3');
      await game.page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
      const s = await game.until('the bot\'s attempt to end', (st) => st.attempts.length > 0 && st.attempts[0].result !== 'none', 240000);
      assert.equal(s.attempts[0].result, 'win', 'the autoplayer wins level 1');
      await game.until('level 2 stored', (st) => st.level === 2, 20000);
      await game.page.goto(server.url);
      await game.page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
      const again = await game.until('the menu offline', (st) => st.screen === 'menu', 30000);
      assert.equal(again.level, 2, 'the progress of the offline level was lost');
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });

  it('takes a new build at the next launch, never mixing the two', async () => {
    // A copy of the site, rebuilt in place with a changed page script (the build's own last step).
    const site = fs.mkdtempSync(path.join(os.tmpdir(), 'twinchop-site-'));
    fs.cpSync(SITE, site, { recursive: true });
    const server = await startServer(site);
    const context = await browser.newContext({ viewport: SMALL, isMobile: true, hasTouch: true });
    const buildOf = (page) => page.evaluate(async () => (await (await fetch('page.js')).text()).includes('// rebuilt') ? 'B' : 'A');
    try {
      let page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(async () => !!(await navigator.serviceWorker.ready) && !!navigator.serviceWorker.controller);
      assert.equal(await buildOf(page), 'A');

      fs.appendFileSync(path.join(site, 'page.js'), '\n// rebuilt\n');
      for (const f of fs.readdirSync(site).filter((n) => n.startsWith('page.js.'))) fs.rmSync(path.join(site, f));
      execFileSync(process.execPath, [path.join(ROOT, 'tools', 'web', 'finish_site.js'), site, path.join(ROOT, 'web', 'site'),
        path.join(site, '..', path.basename(site) + '.stamp'), '--no-icons']);

      // The open page finds the new worker; it waits, and the page keeps every file of build A, even reloaded.
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting), null, { timeout: 30000 });
      await page.reload();
      assert.equal(await buildOf(page), 'A');
      assert.ok(!(await page.content()).includes('// rebuilt'));
      // All pages closed and the app opened again: build B throughout, and A's files are gone.
      await page.close();
      page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
      assert.equal(await buildOf(page), 'B');
      const keys = await page.evaluate(() => caches.keys());
      assert.equal(keys.length, 1, `caches: ${keys}`);
      assert.equal(keys[0], 'twinchop-' + fs.readFileSync(path.join(site, '..', path.basename(site) + '.stamp'), 'utf8').trim());
    } finally {
      await context.close();
      await server.close();
      fs.rmSync(site, { recursive: true, force: true });
      fs.rmSync(site + '.stamp', { force: true });
    }
  });
});

describe('a phone app', () => {
  let server;
  let game;
  before(async () => {
    server = await startServer();
    game = await Game.open(browser, server.url, { viewport: SMALL });
  });
  after(async () => {
    if (game) await game.close();
    if (server) await server.close();
  });

  const wakeLock = () => game.page.evaluate(() => window.twinchopWakeLock());

  it('goes full screen at the first touch and keeps the screen awake only while a run is on', async () => {
    // Headless Chromium asks nobody: the lock is granted as a phone's browser grants it to a visible page.
    await game.cdp.send('Browser.setPermission', { permission: { name: 'screen-wake-lock' }, setting: 'granted' }).catch(() => {});
    await game.until('the menu', (s) => s.screen === 'menu');
    await game.startRun();
    assert.ok(await game.page.evaluate(() => !!document.fullscreenElement), 'no full screen after the first touch');
    await game.page.waitForFunction(() => window.twinchopWakeLock(), null, { timeout: 5000 });
    await game.setHidden(true);
    await game.page.waitForFunction(() => !window.twinchopWakeLock(), null, { timeout: 5000 });
    await game.setHidden(false);
    await game.page.waitForFunction(() => window.twinchopWakeLock(), null, { timeout: 5000 });
  });

  it('opens the pause on the back gesture and closes it on the next one, never leaving the page', async () => {
    const url = game.page.url();
    await game.until('the run', (s) => s.screen === 'run');
    await game.page.goBack({ waitUntil: 'commit' }).catch(() => {});
    let s = await game.until('the pause opened by the back gesture', (st) => st.screen === 'pause');
    assert.equal(game.page.url(), url);
    assert.ok(s.controls.resume, 'the pause offers no RESUME');
    await game.page.waitForFunction(() => !window.twinchopWakeLock(), null, { timeout: 5000 });
    const frozen = s.time;
    await game.page.waitForTimeout(600);
    assert.equal((await game.state()).time, frozen, 'the run went on behind the pause');
    // Shown again after a switch away, it stays paused until the player says so.
    await game.setHidden(true);
    await game.setHidden(false);
    await game.page.waitForTimeout(300);
    assert.equal((await game.state()).screen, 'pause');
    await game.page.goBack({ waitUntil: 'commit' }).catch(() => {});
    s = await game.until('playing on', (st) => st.screen === 'run');
    assert.equal(game.page.url(), url);
    await game.page.waitForFunction(() => window.twinchopWakeLock(), null, { timeout: 5000 });
  });

  it('closes the open panel on the back gesture', async () => {
    const url = game.page.url();
    await game.page.reload();
    await game.page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
    await game.until('the menu', (s) => s.screen === 'menu');
    assert.equal(await wakeLock(), false, 'the lock is for runs, not the menu');
    for (const [open, screen] of [['settings_open', 'settings'], ['shop_knife_open', 'shop_knife'], ['shop_fruit_open', 'shop_fruit']]) {
      await game.tapUntil(open, `the ${screen}`, (st) => st.screen === screen);
      await game.page.waitForTimeout(800);  // the panel's opening animation
      await game.page.goBack({ waitUntil: 'commit' }).catch(() => {});
      await game.until(`the ${screen} closed`, (st) => st.screen === 'menu', 5000);
      assert.equal(game.page.url(), url);
    }
    // On the menu there is nothing to close: the game stays.
    await game.page.goBack({ waitUntil: 'commit' }).catch(() => {});
    await game.page.waitForTimeout(300);
    assert.equal(game.page.url(), url);
    assert.equal((await game.state()).screen, 'menu');
    assert.deepEqual(game.errors, []);
  });
});
