// Keeps the site for offline play: the files are cached when the worker installs and served from
// the cache first; anything else (a test script) goes to the network. The build writes its stamp
// below, so a new build replaces the old cache.
const VERSION = 'grainline-@BUILD@';
const FILES = ['./', 'index.html', 'page.js', 'grainline.js', 'grainline.wasm', 'grainline.data',
               'manifest.webmanifest', 'icon.svg', 'icon-maskable.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== VERSION).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = url.pathname.substring(url.pathname.lastIndexOf('/') + 1);
  if (!FILES.includes(name) && name !== '') return;
  event.respondWith(caches.open(VERSION).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
