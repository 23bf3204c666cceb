// Keeps the site for offline play: the files are cached when the worker installs and served from
// the cache first; anything else (a test script) goes to the network. backends/web/site.js writes
// the version below, a hash of every file kept, so any change to the site is a new worker.
//
// A new worker fetches every file past the browser's HTTP cache (each is checked with the server,
// so a copy the browser kept from before can never be cached as the new one). The first worker
// takes the page at once; a later one waits until a page of the game, at a quiet moment (the menu,
// a game over), asks it to take over and then reloads into the new version.
const VERSION = 'grainline-@BUILD@';
const KEPT = ['@FILES@'];
const FILES = ['./', ...KEPT];

async function keepAll() {
  const cache = await caches.open(VERSION);
  await Promise.all(FILES.map(async (name) => {
    const response = await fetch(new Request(name, { cache: 'no-cache' }));
    if (!response.ok) throw new Error(name + ' could not be fetched (' + response.status + ')');
    await cache.put(name, response);
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepAll().then(() => {
    if (!self.registration.active) return self.skipWaiting();
    return undefined;
  }));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('grainline-') && k !== VERSION).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = url.pathname.substring(url.pathname.lastIndexOf('/') + 1);
  if (!KEPT.includes(name) && name !== '') return;
  event.respondWith(caches.open(VERSION).then((cache) =>
    cache.match(name === '' ? './' : name, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
