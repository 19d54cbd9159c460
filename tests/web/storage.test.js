// The SDKs' files in the browser: the tuning cache, the analytics journal and its upload state outlive
// a reload mid-session; a browser that refuses storage gets one note on screen and the game plays on.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { sharedServerAndBrowser, Game } = require('./harness.js');

const FILES = ['remote_config.json', 'analytics.jsonl', 'analytics_upload.json'];

const env = sharedServerAndBrowser();

// The data folder's files as the page sees them (absent ones left out).
function readFiles(page) {
  return page.evaluate((names) => {
    const out = {};
    for (const name of names) {
      try {
        out[name] = Module.FS.readFile('/twinchop/' + name, { encoding: 'utf8' });
      } catch (e) {}
    }
    return out;
  }, FILES);
}

describe('the SDK files in the browser', () => {
  it('keeps the tuning cache, the journal and the upload state over a reload', async () => {
    const game = await Game.open(env.browser, env.server.url);
    try {
      // The tuning is fetched and activated during the boot screen; then one write-back.
      await game.page.waitForFunction(() => {
        try {
          return Module.FS.readdir('/twinchop').includes('remote_config.json');
        } catch (e) {
          return false;
        }
      }, null, { timeout: 20000 });
      const before = await readFiles(game.page);
      assert.deepEqual(Object.keys(before).sort(), [...FILES].sort(), 'every file should be there');
      assert.match(before['analytics_upload.json'], /"client_id":"[0-9a-f.]+"/);
      await game.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 1500)));  // a write-back

      await game.page.reload();
      await game.page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
      const after = await readFiles(game.page);
      assert.equal(after['analytics_upload.json'], before['analytics_upload.json'], 'the same client, the same progress');
      assert.equal(after['remote_config.json'], before['remote_config.json'], 'the activated tuning, before any fetch');
      assert.ok(after['analytics.jsonl'].startsWith(before['analytics.jsonl']), 'the journal goes on');
      assert.equal(await game.page.$('#storage-note'), null, 'no note when storage works');
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });

  it('says once on screen when the browser refuses storage, and plays on', async () => {
    const context = await env.browser.newContext({ viewport: { width: 400, height: 720 }, isMobile: true, hasTouch: true });
    try {
      const page = await context.newPage();
      const lines = [];
      page.on('console', (m) => lines.push(m.text()));
      await page.addInitScript(() => {
        const refuse = () => { throw new DOMException('refused', 'SecurityError'); };
        Object.defineProperty(window, 'indexedDB', { get: refuse, configurable: true });
      });
      await page.goto(env.server.url);
      await page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
      await page.waitForSelector('#storage-note', { timeout: 5000 });
      assert.equal(await page.$$eval('#storage-note', (n) => n.length), 1);
      assert.equal(lines.filter((l) => /twinchop: This browser/.test(l)).length, 1, lines.join(' | '));
      const state = await page.evaluate(() => window.twinchop.state());
      assert.ok(state && typeof state === 'object' && Object.keys(state).length > 0, 'the game runs');
    } finally {
      await context.close();
    }
  });
});
