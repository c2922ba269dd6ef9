// Keeps a copy of the site so that the game loads without the network, whatever options the
// address holds. The cache's name carries a hash of the site: a new site changes this file, the
// browser installs it as a new worker, which fills a new cache, and the old one goes at activation.
'use strict';

const cacheName = 'quarfel-/*@site-hash@*/';
// The site is this one page: offline, every address of it gets the page, its folder's too,
// which some servers do not map to index.html.
const page = 'index.html';

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.add(new Request(page, { cache: 'reload' })))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith('quarfel-') && name !== cacheName)
            .map((name) => caches.delete(name)),
        ),
      )
      // An earlier worker of this site turned navigation preload on; it stays on until turned off.
      .then(() => self.registration.navigationPreload?.disable())
      .then(() => self.clients.claim()),
  );
});

// The network first, so that a player online gets the newest site; the copy when it fails.
// No navigation preload: with it, Firefox shows its own error page offline instead of the copy.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    (async () => {
      try {
        return await fetch(event.request);
      } catch {
        const copy = event.request.mode === 'navigate' && (await caches.match(page, { cacheName }));
        return copy || Response.error();
      }
    })(),
  );
});
