// The web build in headless Chromium, driven as a phone: a touch screen, a phone's viewport, and real
// multi-point touch events. Each test reads the game through window.twinchop.state().
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, launch, Game, PHONE } = require('./harness.js');
const { readPixels, closeTo } = require('./pixels.js');

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// From wherever the game stands, back to a run in progress with no finger down.
async function ensureRun(game) {
  for (let i = 0; i < 6; ++i) {
    const s = await game.state();
    if (s.screen === 'run' && s.pointers === 0) return s;
    if (s.pointers > 0) await game.fingers.cancelAll();
    else if (s.screen === 'menu') await game.tap('start');
    else if (s.screen === 'lose') await game.tap(s.controls.lose_next ? 'lose_next' : 'revive');
    else if (s.screen === 'win') await game.tap('next_level');
    await game.page.waitForTimeout(300);
  }
  return game.until('a run with no finger down', (s) => s.screen === 'run' && s.pointers === 0);
}

// The same phone drawn at one pixel per CSS pixel: where the layout is not the point, it plays faster
// under software rendering.
const SMALL = { ...PHONE, deviceScaleFactor: 1 };

const knives = (s) => `${s.knives.left ? 'L' : '-'}${s.knives.right ? 'R' : '-'}`;

describe('the page', () => {
  it('loads, hands the screen to the game and draws the menu', async () => {
    const game = await Game.open(browser, server.url);
    try {
      const s = await game.until('the menu', (st) => st.screen === 'menu');
      assert.equal(s.scene, 'Game');
      assert.deepEqual(s.size, [PHONE.width * PHONE.deviceScaleFactor, PHONE.height * PHONE.deviceScaleFactor]);
      assert.equal(s.paused, false);
      const page = await game.page.evaluate(() => {
        const style = getComputedStyle(document.body);
        const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        document.getElementById('canvas').dispatchEvent(menu);
        return {
          overlays: ['loading', 'no-webgl', 'context-lost', 'failed'].filter((id) => !document.getElementById(id).hidden),
          touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
          userSelect: style.userSelect,
          overscroll: style.overscrollBehaviorY,
          menuCancelled: menu.defaultPrevented,
        };
      });
      assert.deepEqual(page, { overlays: [], touchAction: 'none', userSelect: 'none', overscroll: 'none', menuCancelled: true });
      const shot = await readPixels(game, await game.screenshot('menu.png'));
      assert.ok(shot.distinctColours > 200, `the menu looks blank (${shot.distinctColours} colours)`);
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });

  it('asks for a reload when WebGL is lost, and draws again if the browser gives it back', async () => {
    const game = await Game.open(browser, server.url);
    try {
      await game.until('the menu', (s) => s.screen === 'menu');
      await game.page.evaluate(() => {
        window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      });
      await game.page.waitForSelector('#context-lost:not([hidden])', { timeout: 10000 });
      assert.equal((await game.until('the loss seen', (s) => s.context_lost)).context_lost, true);
      await game.page.evaluate(() => window.loseContext.restoreContext());
      await game.page.waitForSelector('#context-lost', { state: 'hidden', timeout: 10000 });
      const s = await game.until('drawing again', (st) => !st.context_lost && st.draw_calls > 0);
      const shot = await readPixels(game, await game.screenshot('context_restored.png'));
      assert.ok(shot.distinctColours > 200, `nothing drawn after the context came back (${shot.distinctColours} colours)`);
      assert.equal(s.screen, 'menu');
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });

  it('keeps the controls clear of the safe-area insets', async () => {
    const top = 44, bottom = 34;  // a phone's notch and home bar, CSS pixels
    const game = await Game.open(browser, server.url, { query: `safe=0,${top},0,${bottom}`, viewport: SMALL });
    try {
      const s = await game.until('the menu', (st) => st.screen === 'menu');
      const controls = Object.entries(s.controls);
      assert.ok(controls.length >= 4, 'the menu shows its controls');
      for (const [name, c] of controls) {
        assert.ok(c.y >= top - 1 && c.y + c.h <= SMALL.height - bottom + 1, `${name} reaches into an inset: ${JSON.stringify(c)}`);
      }
    } finally {
      await game.close();
    }
  });

  it('says so when the browser has no WebGL 2', async () => {
    const context = await browser.newContext({ viewport: { width: PHONE.width, height: PHONE.height }, isMobile: true, hasTouch: true });
    try {
      const page = await context.newPage();
      await page.addInitScript(() => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
        };
      });
      await page.goto(server.url);
      await page.waitForSelector('#no-webgl:not([hidden])', { timeout: 10000 });
      assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', 'the program should not start');
    } finally {
      await context.close();
    }
  });
});

describe('two thumbs', () => {
  let game;
  before(async () => {
    game = await Game.open(browser, server.url);
    await game.startRun();
  });
  after(() => game && game.close());

  it('holds both knives with a finger on each half, and the combo grows', async () => {
    await ensureRun(game);
    const left = await game.thumb('left'), right = await game.thumb('right');
    await game.fingers.start(1, left.x, left.y);
    await game.fingers.start(2, right.x, right.y);
    let s = await game.until('both knives down', (st) => st.knives.left && st.knives.right);
    assert.equal(s.pointers, 2);
    s = await game.until('the combo to grow while both are held', (st) => st.combo >= 2 || !(st.knives.left && st.knives.right), 30000);
    assert.equal(knives(s), 'LR', 'a knife came up while its finger stayed down');
    assert.ok(s.combo >= 2);
    // A picture of the run with both knives down: drawn, and the far end fades into the fog.
    const shot = await readPixels(game, await game.screenshot('run.png'));
    assert.ok(shot.distinctColours > 200, `the run looks blank (${shot.distinctColours} colours)`);
    const horizon = shot.columns[0].slice(0, Math.floor(shot.height * 0.5));
    assert.ok(horizon.some((px) => closeTo(px, s.fog, 10)),
      `no pixel of the fog colour ${s.fog} at the horizon of the centre column`);
    await game.fingers.end(1);
    await game.fingers.end(2);
    s = await game.until('both knives up', (st) => !st.knives.left && !st.knives.right);
    assert.equal(s.pointers, 0);
  });

  it('raises only the knife whose finger lifts', async () => {
    await ensureRun(game);
    const left = await game.thumb('left'), right = await game.thumb('right');
    for (const [first, second, firstSide] of [[3, 4, 'left'], [4, 3, 'right']]) {
      await game.fingers.start(3, left.x, left.y);
      await game.fingers.start(4, right.x, right.y);
      await game.until('both knives down', (st) => st.knives.left && st.knives.right);
      await game.fingers.end(first);
      let s = await game.until(`the ${firstSide} knife up`, (st) => !st.knives[firstSide]);
      await game.page.waitForTimeout(250);
      s = await game.state();
      assert.equal(knives(s), firstSide === 'left' ? '-R' : 'L-', 'the other knife should stay down');
      assert.equal(s.pointers, 1);
      await game.fingers.end(second);
      s = await game.until('both up', (st) => !st.knives.left && !st.knives.right);
      assert.equal(s.pointers, 0);
    }
  });

  it('keeps a finger that slides across the middle on the knife it pressed', async () => {
    await ensureRun(game);
    const left = await game.thumb('left'), right = await game.thumb('right');
    await game.fingers.start(5, right.x, right.y);
    await game.until('the right knife down', (st) => st.knives.right);
    for (let i = 1; i <= 6; ++i) await game.fingers.move(5, right.x + (left.x - right.x) * (i / 6), right.y);
    await game.page.waitForTimeout(300);
    let s = await game.state();
    assert.equal(knives(s), '-R', 'the slide should keep the right knife down and leave the left one up');
    await game.fingers.end(5);
    s = await game.until('the right knife up', (st) => !st.knives.right);
    assert.equal(knives(s), '--');
  });

  it('raises a cancelled finger\'s knife and keeps the other', async () => {
    await ensureRun(game);
    const left = await game.thumb('left'), right = await game.thumb('right');
    await game.fingers.start(6, left.x, left.y);
    await game.fingers.start(7, right.x, right.y);
    await game.until('both knives down', (st) => st.knives.left && st.knives.right);
    await game.cancelOne(6);
    let s = await game.until('the left knife up', (st) => !st.knives.left);
    await game.page.waitForTimeout(250);
    s = await game.state();
    assert.equal(knives(s), '-R');
    assert.equal(s.pointers, 1);
    await game.fingers.cancelAll();  // the browser's own cancel (every finger)
    s = await game.until('every knife up', (st) => !st.knives.left && !st.knives.right);
    assert.equal(s.pointers, 0);
  });

  it('takes a mouse button and the knife keys as fingers of their own', async () => {
    await ensureRun(game);
    const left = await game.thumb('left'), right = await game.thumb('right');
    await game.page.mouse.move(right.x, right.y);
    await game.page.mouse.down();
    await game.until('the right knife down under the mouse', (st) => st.knives.right);
    await game.fingers.start(11, left.x, left.y);  // a finger beside the held mouse button
    let s = await game.until('both knives down', (st) => st.knives.left && st.knives.right);
    assert.equal(s.pointers, 2);
    await game.fingers.end(11);
    await game.page.mouse.up();
    await game.until('both up', (st) => !st.knives.left && !st.knives.right);
    await game.page.keyboard.down('KeyA');
    s = await game.until('the left knife down by its key', (st) => st.knives.left);
    assert.equal(knives(s), 'L-');
    await game.page.keyboard.up('KeyA');
    s = await game.until('the left knife up', (st) => !st.knives.left);
    assert.equal(s.pointers, 0);
  });

  it('delivers a press and release inside one browser turn once', async () => {
    await ensureRun(game);
    await game.fingers.cancelAll();
    // Between two frames: the game's loop waits while both events reach the page.
    const tapWithinOneTurn = async (name, id) => {
      const { x, y } = await game.controlCentre(name);
      await game.page.evaluate(() => window.Module.pauseMainLoop());
      const before = (await game.state()).frames;
      await game.fingers.start(id, x, y);
      await game.fingers.end(id);
      assert.equal((await game.state()).frames, before, 'a frame ran between the press and the release');
      await game.page.evaluate(() => window.Module.resumeMainLoop());
    };
    // On the run the settings button is hidden; a lost attempt would show other screens: use the menu's.
    await game.until('the run', (s) => s.screen === 'run');
    await game.page.reload();
    await game.page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
    await game.until('the menu', (s) => s.screen === 'menu');
    await game.tap('settings_open', 20);
    await game.until('the settings', (s) => s.screen === 'settings');
    await game.page.waitForTimeout(500);  // the panel's opening animation
    const music = (await game.state()).settings.Music;
    await tapWithinOneTurn('settings_music', 21);
    let s = await game.until('the music setting to change', (st) => st.settings.Music !== music);
    await game.page.waitForTimeout(300);
    s = await game.state();
    assert.notEqual(s.settings.Music, music, 'the tap came through twice (or an emulated click followed it)');
    await tapWithinOneTurn('settings_music', 22);
    s = await game.until('the music setting back', (st) => st.settings.Music === music);
    await game.tap('settings_close', 23);
    await game.until('the menu', (st) => st.screen === 'menu');
  });

  it('follows a resize and a turn of the phone, releasing what was held and nothing later', async () => {
    await ensureRun(game);
    const hold = async () => {
      const left = await game.thumb('left'), right = await game.thumb('right');
      await game.fingers.start(8, left.x, left.y);
      await game.fingers.start(9, right.x, right.y);
      return game.until('both knives down', (st) => st.knives.left && st.knives.right);
    };
    await hold();
    // A resize event that changes nothing releases nothing.
    await game.page.evaluate(() => window.dispatchEvent(new Event('resize')));
    await game.page.waitForTimeout(250);
    assert.equal(knives(await game.state()), 'LR');
    await game.fingers.end(8);
    await game.fingers.end(9);

    for (const v of [{ width: PHONE.height, height: PHONE.width }, { width: PHONE.width, height: PHONE.height }]) {
      await ensureRun(game);
      await hold();
      await game.page.setViewportSize(v);
      await game.page.waitForTimeout(100);
      const css = await game.canvasRect();
      const s = await game.until('the canvas to follow the new size',
        (st) => st.size[0] === Math.round(css.w * 2) && st.size[1] === Math.round(css.h * 2));
      assert.equal(css.h, v.height, 'the game should fill the height');
      assert.ok(css.w <= v.width && css.w <= css.h, `the game should stay a portrait column: ${JSON.stringify(css)}`);
      await game.until('the held fingers let go', (st) => st.pointers === 0 && !st.knives.left && !st.knives.right);
      // The lifted fingers' late touchend finds nothing to release.
      await game.fingers.end(8);
      await game.fingers.end(9);
      await game.page.waitForTimeout(200);
      assert.equal((await game.state()).pointers, 0);
      for (const c of Object.values(s.controls)) {
        assert.ok(c.x >= css.x - 1 && c.y >= css.y - 1 && c.x + c.w <= css.x + css.w + 1 && c.y + c.h <= css.y + css.h + 1,
          `a control lies outside the game's ${css.w}x${css.h} canvas: ${JSON.stringify(c)}`);
      }
      // A fresh press works on the new layout.
      await hold();
      await game.fingers.end(8);
      await game.fingers.end(9);
      await game.until('both up', (st) => !st.knives.left && !st.knives.right);
    }
  });

  it('pauses while the page is hidden, saves, and plays on when shown', async () => {
    await ensureRun(game);
    const audio = () => game.page.evaluate(() => { const c = window.Module.audioContext(); return c ? c.state : 'none'; });
    const audioBecomes = async (want) => {
      for (let i = 0; i < 40 && (await audio()) !== want; ++i) await game.page.waitForTimeout(50);
      assert.equal(await audio(), want, `the sound should be ${want}`);
    };
    await audioBecomes('running');  // started by the touches before this
    const thumb = await game.thumb('left');
    await game.fingers.start(10, thumb.x, thumb.y);
    await game.until('the left knife down', (st) => st.knives.left);
    await game.page.evaluate(() => localStorage.removeItem('twinchop.prefs.json'));
    await game.setHidden(true);
    let s = await game.until('paused', (st) => st.paused);
    assert.equal(s.pointers, 0, 'a hidden page keeps no finger down');
    assert.ok(await game.page.evaluate(() => localStorage.getItem('twinchop.prefs.json') !== null), 'nothing was saved on hiding');
    await audioBecomes('suspended');
    const frozen = s.time;
    await game.page.waitForTimeout(600);
    assert.equal((await game.state()).time, frozen, 'the game advanced while hidden');
    await game.fingers.end(10);
    await game.setHidden(false);
    s = await game.until('playing again', (st) => !st.paused && st.time > frozen);
    assert.ok(s.time - frozen < 0.5, `the hidden time was played after all (${s.time - frozen} s)`);
    await audioBecomes('running');
  });
});

describe('stored values', () => {
  it('keep a setting and the coins over a reload, and fall back to the backup when damaged', async () => {
    const game = await Game.open(browser, server.url, { query: 'dev=1', viewport: SMALL });
    try {
      await game.until('the menu', (s) => s.screen === 'menu');
      const before = await game.state();
      await game.tap('dev_add_coins', 30);
      await game.until('more coins', (s) => s.money === before.money + 10000);
      await game.tap('settings_open', 31);
      await game.until('the settings', (st) => st.screen === 'settings');
      await game.page.waitForTimeout(500);  // the panel's opening animation
      await game.tap('settings_sounds', 32);
      const changed = await game.until('the sounds setting to change', (s) => s.settings.Sounds !== before.settings.Sounds);
      await game.tap('settings_close', 33);

      await game.page.reload();
      await game.page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
      let s = await game.until('the menu after the reload', (st) => st.screen === 'menu');
      assert.equal(s.money, before.money + 10000);
      assert.equal(s.settings.Sounds, changed.settings.Sounds);

      // Another save makes the reloaded state the backup; then the main item is damaged while no page runs.
      await game.page.goto(server.url + 'tuning.json');
      await game.page.evaluate(() => localStorage.setItem('twinchop.prefs.json', '{"format":1,"values":{"Money":'));
      game.console.length = 0;
      await game.page.goto(server.url + '?dev=1');
      await game.page.waitForFunction(() => window.twinchopFirstFrameAt, null, { timeout: 60000 });
      s = await game.until('the menu after the damage', (st) => st.screen === 'menu');
      assert.equal(s.money, before.money + 10000, 'the backup should have been loaded');
      assert.equal(s.settings.Sounds, changed.settings.Sounds);
      assert.ok(await game.page.evaluate(() => localStorage.getItem('twinchop.prefs.json.damaged') !== null),
        'the damaged value should be kept aside');
      assert.ok(game.console.some((line) => /prefs\.json is damaged/.test(line) && /loaded the backup/.test(line)),
        `no warning about the damaged value in: ${game.console.join(' | ')}`);
    } finally {
      await game.close();
    }
  });
});

describe('a whole level', () => {
  it('plays to the win screen with both thumbs, visits a shop and goes on to level 2', async () => {
    const game = await Game.open(browser, server.url, { viewport: SMALL });
    try {
      await game.until('the menu', (s) => s.screen === 'menu');
      await game.tap('shop_knife_open', 40);
      await game.until('the knife shop', (s) => s.screen === 'shop_knife');
      await game.page.waitForTimeout(800);  // the shop's opening animation
      await game.screenshot('shop_knife.png');
      await game.tap('shop_knife_close', 41);
      await game.startRun();
      const left = await game.thumb('left'), right = await game.thumb('right');
      await game.fingers.start(1, left.x, left.y);
      await game.fingers.start(2, right.x, right.y);
      let s = await game.until('the win screen', (st) => st.screen === 'win' || st.screen === 'lose', 90000);
      assert.equal(s.screen, 'win');
      await game.fingers.end(1);
      await game.fingers.end(2);
      await game.until('the win screen\'s next button', (st) => st.controls.next_level && st.controls.next_level.interactable, 20000);
      await game.screenshot('win.png');
      assert.equal(s.attempts[0].result, 'win');
      await game.tap('next_level', 42);
      s = await game.until('level 2\'s menu', (st) => st.screen === 'menu' && st.level === 2, 20000);
      assert.ok(s.money > 0, 'the win paid no coins');
    } finally {
      await game.close();
    }
  });

  it('loses to metal on level 5, shows the lose screen and tries again', async () => {
    const game = await Game.open(browser, server.url, {
      viewport: SMALL,
      storage: { 'twinchop.prefs.json': JSON.stringify({ format: 1, values: { Level: 5 } }) },
    });
    try {
      let s = await game.until('the menu of level 5', (st) => st.screen === 'menu' && st.level === 5);
      await game.startRun();
      const left = await game.thumb('left'), right = await game.thumb('right');
      await game.fingers.start(1, left.x, left.y);
      await game.fingers.start(2, right.x, right.y);
      s = await game.until('the lose screen', (st) => st.screen === 'lose' || st.screen === 'win', 120000);  // past the obstacle-free start
      assert.equal(s.screen, 'lose');
      await game.fingers.end(1);
      await game.fingers.end(2);
      await game.until('the retry', (st) => st.controls.lose_next && st.controls.lose_next.interactable, 20000);
      await game.screenshot('lose.png');
      await game.tap('lose_next', 43);
      s = await game.until('the menu again', (st) => st.screen === 'menu', 20000);
      assert.equal(s.level, 5);
      assert.equal(s.attempts[0].result, 'lose');
    } finally {
      await game.close();
    }
  });
});
