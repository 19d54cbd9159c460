// The rest of a player's session in the page, with real touches: a revive and the claim-extra coins through
// the test-ad screen (its close control tapped as a finger would), and a purchase in each shop.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { sharedServerAndBrowser, Game, PHONE } = require('./harness.js');

const SMALL = { ...PHONE, deviceScaleFactor: 1 };
// Every ad filled at once and short, so that the videos are there when asked for.
const ADS = 'ads=' + encodeURIComponent('fill=1,latency=0.1,duration=1.5');

const env = sharedServerAndBrowser();

// The stored values now: the page hidden and shown, as a phone's app switch saves them.
async function savedNow(game) {
  await game.setHidden(true);
  await game.setHidden(false);
  return stored(game);
}
const stored = (game) => game.page.evaluate(() => JSON.parse(localStorage.getItem('twinchop.prefs.json') || '{"values":{}}').values);

// Both thumbs down until the run ends on `screen`; then they lift.
async function holdUntil(game, screen, timeoutMs) {
  const left = await game.thumb('left'), right = await game.thumb('right');
  await game.fingers.start(1, left.x, left.y);
  await game.fingers.start(2, right.x, right.y);
  const s = await game.until(`the ${screen} screen`, (st) => st.screen === 'win' || st.screen === 'lose', timeoutMs);
  await game.fingers.end(1);
  await game.fingers.end(2);
  assert.equal(s.screen, screen);
  return s;
}

// A video from the end screen's `control`: the test-ad screen, watched past its countdown (ADS' duration,
// counted on the page's clock), then its close tapped. A rewarded video offers its close from the start:
// tapped early it would earn nothing.
async function watchVideo(game, control) {
  await game.tapUntil(control, 'the test ad', (st) => st.screen === 'ad');
  const s = await game.until('the ad\'s close control', (st) => st.controls.ad_close && st.controls.ad_close.interactable, 15000);
  await game.page.waitForTimeout(3000);
  await game.tap('ad_close', 95);
  await game.until('the ad closed', (st) => st.screen !== 'ad', 5000);
  return s;
}

describe('videos', () => {
  it('revives a lost run through the test ad and plays on from there', async () => {
    const game = await Game.open(env.browser, env.server.url, {
      query: ADS, viewport: SMALL,
      storage: { 'twinchop.prefs.json': JSON.stringify({ format: 1, values: { Level: 5 } }) },
    });
    try {
      await game.startRun();
      await holdUntil(game, 'lose', 60000);
      await game.until('the revive offer', (st) => st.controls.revive && st.controls.revive.interactable, 20000);
      await watchVideo(game, 'revive');
      let s = await game.until('the run again', (st) => st.screen === 'run', 10000);
      assert.equal(s.attempts.length, 1, 'a revive goes on with the same attempt');
      const t = s.time;
      s = await game.until('the revived run to play', (st) => st.time > t + 1 && st.screen === 'run');
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });

  it('pays the extra coins of a won level for a watched video', async () => {
    const game = await Game.open(env.browser, env.server.url, { query: ADS, viewport: SMALL });
    try {
      await game.startRun();
      await holdUntil(game, 'win', 90000);
      const offer = await game.until('the claim-extra offer', (st) => st.controls.claim_extra && st.controls.claim_extra.interactable, 20000);
      await watchVideo(game, 'claim_extra');
      // The claim pays and goes on, as the next-level button does.
      const s = await game.until('level 2\'s menu', (st) => st.screen === 'menu' && st.level === 2, 20000);
      assert.ok(s.money > offer.money, `no extra coins: ${offer.money} at the offer, ${s.money} after`);
      assert.equal((await savedNow(game)).Money, s.money, 'the extra coins were not kept');
    } finally {
      await game.close();
    }
  });
});

describe('shops', () => {
  it('buys in the knife shop and in the fruit shop with coins', async () => {
    const game = await Game.open(env.browser, env.server.url, { query: 'dev=1', viewport: SMALL });
    try {
      await game.until('the menu', (s) => s.screen === 'menu');
      const start = await game.state();
      await game.tap('dev_add_coins', 80);
      let money = (await game.until('the coins', (s) => s.money >= start.money + 10000)).money;
      for (const [shop, buy] of [['shop_knife', 'unlock'], ['shop_fruit', 'unlock']]) {
        await game.tapUntil(`${shop}_open`, `the ${shop}`, (s) => s.screen === shop);
        await game.page.waitForTimeout(800);  // the shop's opening animation
        const unlockedBefore = JSON.stringify(await savedNow(game));
        await game.tapUntil(buy, `a purchase in ${shop}`, (s) => s.money < money, 4);
        const s = await game.state();
        assert.ok(money - s.money > 0, `${shop}: nothing was paid`);
        await game.page.waitForTimeout(300);
        assert.notEqual(JSON.stringify(await savedNow(game)), unlockedBefore, `${shop}: nothing new was stored`);
        money = s.money;
        await game.tapUntil(`${shop}_close`, 'the menu', (st) => st.screen === 'menu');
      }
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });
});
