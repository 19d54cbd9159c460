// The page around the game: checks for WebGL 2, loads and compiles the program while it downloads (with a
// progress bar), hands it the options from the page's address, keeps the browser from taking over a
// press-and-hold, resumes the sound after a gesture, goes full screen at the first touch, keeps the screen
// awake while a run is on, turns the back gesture into the game's pause or a panel's close, registers the
// service worker that keeps the site offline (sw.js), and shows a short message when something stops the game.
// Address options: ?seed=N, bot=1, levels=N, dev=1, fixed=1 (1/60 s a frame; ticks=N: N of them), ads=SETTINGS,
// safe=L,T,R,B (pretend safe-area insets in CSS pixels, for trying layouts), tuning=PATH (same origin);
// for replays beside the headless program: script=PATH (same origin; --script), today=YYYYMMDD, state_log=1;
// the build's own: icon=SIZE and maskable=1 (draws the app icon, tools/web/finish_site.js).
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const overlays = ['loading', 'no-webgl', 'context-lost', 'failed'];
  const show = (id) => { for (const o of overlays) $(o).hidden = o !== id; };
  const setProgress = (f) => { $('loading-fill').style.width = Math.round(Math.min(1, Math.max(0, f)) * 100) + '%'; };
  const fail = (text) => {
    $('failed-text').textContent = (window.twinchopFirstFrameAt ? 'Twin Chop stopped: ' : 'Twin Chop could not start: ') + text +
      '. Reload to play on: what was saved is kept.';
    show('failed');
    window.twinchopFailed = text;
  };
  $('reload').onclick = $('retry').onclick = () => location.reload();

  // Nothing of the browser's own handling of presses: menus, selection, double-tap zoom, pinch.
  for (const type of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // No WebGL 2 (not offered, blocked, no driver): said at once, and the program is not started.
  const NO_WEBGL = 'this browser gives no WebGL 2 context';
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) { show('no-webgl'); return; }
  const lose = probe.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();  // the probe's context is not needed: give it back now

  const query = new URLSearchParams(location.search);
  const iconSize = /^\d+$/.test(query.get('icon') || '') ? query.get('icon') : null;
  const args = [];
  if (iconSize) {
    args.push('--app-icon', iconSize);
    if (query.get('maskable') === '1') args.push('--maskable');
    const canvas = $('canvas');
    canvas.style.width = canvas.style.height = iconSize + 'px';
  }
  if (/^\d+$/.test(query.get('seed') || '')) args.push('--seed', query.get('seed'));
  if (query.get('bot') === '1') args.push('--bot');
  if (/^\d+$/.test(query.get('levels') || '')) args.push('--levels', query.get('levels'));
  if (query.get('dev') === '1') args.push('--dev');
  if (query.get('fixed') === '1') args.push('--fixed-step');
  if (query.get('fixed') === '1' && /^\d{1,2}$/.test(query.get('ticks') || '')) args.push('--ticks-per-frame', query.get('ticks'));
  if (query.has('ads')) args.push('--ads', query.get('ads'));
  if (/^\d{8}$/.test(query.get('today') || '')) args.push('--today', query.get('today'));
  const STATE_LOG = '/tmp/state-log.jsonl', SCRIPT = '/tmp/script.txt';
  if (query.get('state_log') === '1') args.push('--state-log', STATE_LOG);
  const scriptUrl = query.has('script') ? new URL(query.get('script'), location.href) : null;
  if (scriptUrl) args.push('--script', SCRIPT);
  // Remote tuning from this page's own origin only (elsewhere the browser would refuse the answer).
  if (!iconSize && (location.protocol === 'http:' || location.protocol === 'https:')) {
    let tuning = new URL(query.get('tuning') || 'tuning.json', location.href);
    if (tuning.origin !== location.origin) tuning = new URL('tuning.json', location.href);
    args.push('--remote-config', tuning.href);
  }

  let insets = [0, 0, 0, 0];
  const forced = (query.get('safe') || '').split(',').map(Number);
  const measureInsets = () => {
    if (forced.length === 4 && forced.every((v) => Number.isFinite(v) && v >= 0)) { insets = forced; return; }
    const cs = getComputedStyle($('safe-area'));
    insets = [cs.paddingLeft, cs.paddingTop, cs.paddingRight, cs.paddingBottom].map((v) => parseFloat(v) || 0);
  };
  measureInsets();
  window.addEventListener('resize', measureInsets);
  window.addEventListener('orientationchange', measureInsets);

  // Sound may start only after a gesture: every gesture resumes it until it runs; hidden, it rests.
  const audio = () => (typeof Module.audioContext === 'function' ? Module.audioContext() : null);
  const resumeAudio = () => {
    const ctx = audio();
    if (ctx && ctx.state !== 'running' && !document.hidden) ctx.resume().catch(() => {});
  };
  for (const type of ['touchstart', 'touchend', 'mousedown', 'keydown']) {
    document.addEventListener(type, resumeAudio, { capture: true, passive: true });
  }
  document.addEventListener('visibilitychange', () => {
    const ctx = audio();
    if (document.hidden) { if (ctx && ctx.state === 'running') ctx.suspend().catch(() => {}); } else resumeAudio();
  });

  // The program's bytes pass through a counter for the progress bar on their way to the compiler, which
  // works while they arrive. The page knows the uncompressed size (the build wrote it above).
  const wasmBytes = Number(document.querySelector('meta[name="twinchop-wasm-bytes"]').content) || 0;
  function counted(response) {
    if (!response.body || !wasmBytes) return response;
    let received = 0;
    const counter = new TransformStream({
      transform(chunk, controller) {
        received += chunk.length;
        setProgress(0.95 * received / wasmBytes);
        controller.enqueue(chunk);
      },
    });
    return new Response(response.body.pipeThrough(counter), { headers: { 'Content-Type': 'application/wasm' } });
  }
  async function instantiate(imports) {
    const response = await fetch('twinchop.wasm', { credentials: 'same-origin' });
    if (!response.ok) throw new Error('twinchop.wasm: HTTP ' + response.status);
    if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(counted(response), imports);
    return WebAssembly.instantiate(await response.arrayBuffer(), imports);  // an older browser
  }

  const Module = {
    canvas: $('canvas'),
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    safeAreaInsets: () => insets,
    instantiateWasm(imports, receive) {
      instantiate(imports)
        .then((result) => { setProgress(1); $('loading-text').textContent = 'Starting…'; receive(result.instance, result.module); })
        .catch((e) => fail(String(e && e.message || e)));
      return {};
    },
    onAppIcon(bytes) {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      window.twinchopAppIcon = btoa(text);
    },
    onGameEvent(name) {
      if (name === 'first_frame') {
        window.twinchopFirstFrameAt = performance.now();
        setProgress(1);
        show(null);
        registerWorker();
      } else if (name === 'run_on' || name === 'run_off') {
        runOn = name === 'run_on';
        keepAwake();
      } else if (name === 'context_lost') {
        show('context-lost');
      } else if (name === 'context_restored') {
        show(null);
      }
    },
    onGameError: (text) => (text === NO_WEBGL ? show('no-webgl') : fail(text)),
    onAbort: (what) => fail(String(what)),
  };
  window.Module = Module;

  // The site offline after this first load (sw.js keeps this build's files); registered once the game
  // shows, so that its downloads do not compete with the start.
  function registerWorker() {
    if (iconSize || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('twinchop: no offline copy: ' + e.message));
  }

  // The screen stays on while a run is played, and only then: the lock goes on a pause, a game over or a
  // hidden page (the browser drops it there too) and comes back when the run shows again.
  let runOn = false;
  let wakeLock = null;
  let wakeLockWanted = false;
  window.twinchopWakeLock = () => wakeLock !== null;
  async function keepAwake() {
    wakeLockWanted = runOn && !document.hidden;
    if (wakeLockWanted && !wakeLock && navigator.wakeLock) {
      try {
        const lock = await navigator.wakeLock.request('screen');
        if (!wakeLockWanted) { lock.release(); return; }
        wakeLock = lock;
        lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
      } catch (e) {
        console.warn('twinchop: the screen may dim: ' + e.message);
      }
    } else if (!wakeLockWanted && wakeLock) {
      const lock = wakeLock;
      wakeLock = null;
      lock.release().catch(() => {});
    }
  }
  document.addEventListener('visibilitychange', keepAwake);

  // Full screen at the first touch where the browser allows it (an installed app may already be).
  let fullscreenAsked = false;
  document.addEventListener('touchend', () => {
    if (fullscreenAsked || iconSize) return;
    fullscreenAsked = true;
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen && !matchMedia('(display-mode: fullscreen)').matches)
      root.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }, { capture: true, passive: true });

  // The back gesture stays in the game: an entry of our own in the history takes it, and is put back.
  if (!iconSize) {
    history.pushState({ twinchop: true }, '');
    window.addEventListener('popstate', () => {
      history.pushState({ twinchop: true }, '');
      if (typeof Module._twinchop_back === 'function') Module._twinchop_back();
    });
  }

  // An error escaping the program stops its frames: better a message than a frozen picture.
  window.addEventListener('error', (e) => {
    if (window.twinchopFirstFrameAt) fail(e.message || 'an error in the page');
  });

  // What the game shows, read-only, for the page's tests: a fresh copy at each call.
  // With state_log=1, stateLog() gives the per-tick state lines so far (the headless program's form).
  window.twinchop = Object.freeze({
    state: () => JSON.parse(Module.UTF8ToString(Module._twinchop_state())),
    stateLog: () => {
      const file = Module.UTF8ToString(Module._twinchop_state_log());
      return file ? Module.FS.readFile(file, { encoding: 'utf8' }) : null;
    },
  });

  const start = () => {
    const script = document.createElement('script');
    script.src = 'twinchop.js';
    script.onerror = () => fail('twinchop.js did not load');
    document.body.appendChild(script);
  };
  if (!scriptUrl) {
    start();
  } else if (scriptUrl.origin !== location.origin) {
    fail('script=' + query.get('script') + ' is not on this site');
  } else {
    // The input script goes into the program's files before it starts.
    fetch(scriptUrl).then((r) => (r.ok ? r.text() : Promise.reject(new Error('HTTP ' + r.status)))).then((text) => {
      Module.preRun = [() => Module.FS.writeFile(SCRIPT, text)];
      start();
    }).catch((e) => fail('script=' + query.get('script') + ': ' + e.message));
  }
})();
