// The page around the game: checks for WebGL 2, loads the program with a progress bar, hands it the
// options from the page's address, keeps the browser from taking over a press-and-hold, resumes the
// sound after a gesture, and shows a short message when something stops the game.
// Address options: ?seed=N, bot=1, levels=N, dev=1, fixed=1 (1/60 s a frame), ads=SETTINGS,
// safe=L,T,R,B (pretend safe-area insets in CSS pixels, for trying layouts), tuning=PATH (same origin).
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
  };
  $('reload').onclick = $('retry').onclick = () => location.reload();

  // Nothing of the browser's own handling of presses: menus, selection, double-tap zoom, pinch.
  for (const type of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) { show('no-webgl'); return; }
  const lose = probe.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();  // the probe's context is not needed: give it back now

  const query = new URLSearchParams(location.search);
  const args = [];
  if (/^\d+$/.test(query.get('seed') || '')) args.push('--seed', query.get('seed'));
  if (query.get('bot') === '1') args.push('--bot');
  if (/^\d+$/.test(query.get('levels') || '')) args.push('--levels', query.get('levels'));
  if (query.get('dev') === '1') args.push('--dev');
  if (query.get('fixed') === '1') args.push('--fixed-step');
  if (query.has('ads')) args.push('--ads', query.get('ads'));
  // Remote tuning from this page's own origin only (elsewhere the browser would refuse the answer).
  if (location.protocol === 'http:' || location.protocol === 'https:') {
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

  // Reads the program's bytes with a progress bar (the bulk of the loading).
  async function fetchWithProgress(url) {
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    const total = Number(response.headers.get('content-length')) || 0;
    if (!response.body || !total) return response.arrayBuffer();
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      setProgress(0.9 * received / total);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    return bytes.buffer;
  }

  const Module = {
    canvas: $('canvas'),
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    safeAreaInsets: () => insets,
    instantiateWasm(imports, receive) {
      fetchWithProgress('twinchop.wasm')
        .then((bytes) => { setProgress(0.95); $('loading-text').textContent = 'Starting…'; return WebAssembly.instantiate(bytes, imports); })
        .then((result) => receive(result.instance, result.module))
        .catch((e) => fail(String(e && e.message || e)));
      return {};
    },
    onGameEvent(name) {
      if (name === 'first_frame') {
        window.twinchopFirstFrameAt = performance.now();
        setProgress(1);
        show(null);
      } else if (name === 'context_lost') {
        show('context-lost');
      } else if (name === 'context_restored') {
        show(null);
      }
    },
    onGameError: (text) => fail(text),
    onAbort: (what) => fail(String(what)),
  };
  window.Module = Module;

  // An error escaping the program stops its frames: better a message than a frozen picture.
  window.addEventListener('error', (e) => {
    if (window.twinchopFirstFrameAt) fail(e.message || 'an error in the page');
  });

  // What the game shows, read-only, for the page's tests: a fresh copy at each call.
  window.twinchop = Object.freeze({
    state: () => JSON.parse(Module.UTF8ToString(Module._twinchop_state())),
  });

  const script = document.createElement('script');
  script.src = 'twinchop.js';
  script.onerror = () => fail('twinchop.js did not load');
  document.body.appendChild(script);
})();
