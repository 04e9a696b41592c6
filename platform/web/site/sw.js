// The site's service worker: caches this build's files on install, so the game starts with the server
// gone; a new build (a new version) fills a new cache and removes the old ones.
const VERSION = 'tamago-@VERSION@';
const FILES = [@FILES@];

self.addEventListener('install', function (event) {
  // Past the browser's HTTP cache, so that a new build's cache never holds an older build's file.
  const fresh = FILES.map(function (f) { return new Request(f, { cache: 'reload' }); });
  event.waitUntil(caches.open(VERSION).then(function (cache) { return cache.addAll(fresh); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.startsWith('tamago-') && k !== VERSION; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page and its files from the cache (the query's options do not change which file it is);
// anything else from the network.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(VERSION).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
