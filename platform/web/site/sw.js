// The site's service worker: keeps this build's files, so that the game starts with the server gone; a
// new build (a new version) fills a new cache and removes the old ones. The page puts the files it
// fetched into the cache itself before it registers the worker, so the install fetches only what the
// page did not (the manifest, the icons): a first visit transfers each file once.
const VERSION = 'tamago-@VERSION@';
const FILES = [@FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(VERSION).then(function (cache) {
    return Promise.all(FILES.map(function (f) {
      return cache.match(f).then(function (hit) {
        if (hit) return null;
        // A hashed name never changes its content, so the browser's HTTP cache may give it; the others
        // are revalidated, so that the cache never holds an older build's file.
        const hashed = /\.[0-9a-f]{10}\.[a-z]+$/.test(f);
        return fetch(new Request(f, { cache: hashed ? 'force-cache' : 'no-cache' })).then(function (response) {
          if (!response.ok) throw new Error(f + ': HTTP ' + response.status);
          return cache.put(f, response);
        });
      });
    }));
  }).then(function () { return self.skipWaiting(); }));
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
