// The page's service worker: keeps every file of one build in a cache named after the build, so the game
// starts and plays with no network. The build writes BUILD (its hash) and FILES (name -> SHA-256) above.
// - Install fetches every file afresh and checks it against FILES: a file of another build (the site
//   rebuilt meanwhile) fails the install, and the next launch tries again. Nothing is taken over early:
//   the new build waits until no page of the old one is open, so a session never mixes two builds.
// - Activate drops the caches of other builds.
// - A request for a file of the build is answered from this build's cache (the address's query ignored;
//   "/" is index.html); anything else, the tuning document included, goes to the network, where the game
//   falls back to its activated values when there is none.
'use strict';
const CACHE = 'twinchop-' + BUILD;
const scope = new URL(self.registration.scope);
const urlOf = (name) => new URL(name, scope).href;

async function sha256Hex(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(name) {
  const response = await fetch(urlOf(name), { cache: 'no-store', credentials: 'same-origin' });
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.clone().arrayBuffer();
  if ((await sha256Hex(body)) !== FILES[name]) throw new Error(name + ' is not of build ' + BUILD);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.keys(FILES).map(async (name) => [name, await fetchChecked(name)]));
    const cache = await caches.open(CACHE);
    await Promise.all(responses.map(([name, response]) => cache.put(urlOf(name), response)));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) if (key.startsWith('twinchop-') && key !== CACHE) await caches.delete(key);
    // The very first install has no older build to mix with: it serves the open page from now on.
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;  // the network's, as without a worker
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(urlOf(name));
    if (hit) return hit;
    return fetch(event.request);  // evicted by the browser: the network until the next install
  })());
});
