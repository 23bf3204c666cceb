// An installed copy of the game updates: the site as it was built, served from a folder of its own,
// installs its service worker; then each file the worker keeps is changed in turn, the site is
// finished again (tools/web.sh's last step), and the open page must come to run the new file. The
// server lets the browser keep every file for an hour, as a web host may: a new worker that took
// its files from the browser's cache would keep the old ones. Also: the bytes over the wire on a
// first visit, and the server's validators.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { serve } = require('../../backends/web/serve.js');
const { KEPT, MADE, finishSite } = require('../../backends/web/site.js');
const kit = require('./page-kit.js');
const { PHONE, PLAYING, dump, touchDrag, untilIdle } = kit;

const webBuild = process.env.GRAINLINE_WEB_BUILD;
const site = webBuild ? path.join(webBuild, 'site') : null;
const skip = kit.skipReason(site);

let browser = null;
test.before(async () => {
  if (!skip) browser = await kit.launch();
});
test.after(async () => {
  if (browser) await browser.close();
});

// A copy of the built site in a folder of its own, finished as the build finishes it.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grainline-site-'));
  for (const name of KEPT.filter((n) => !MADE.includes(n))) fs.copyFileSync(path.join(site, name), path.join(dir, name));
  finishSite(dir);
  return dir;
}

// One byte of the file changed, in a place where it changes nothing the player sees: the last
// byte of a text file (a line end becomes a space), the last byte of the sounds (in the last Ogg
// file's final packet, a few samples' worth). A WebAssembly file gains the smallest custom section
// instead (4 bytes), which keeps it valid.
function changeOneByte(file) {
  const data = fs.readFileSync(file);
  if (file.endsWith('.wasm')) {
    fs.writeFileSync(file, Buffer.concat([data, Buffer.from([0, 2, 1, 0x61])]));
  } else {
    data[data.length - 1] = data[data.length - 1] === 0x0a ? 0x20 : data[data.length - 1] ^ 1;
    fs.writeFileSync(file, data);
  }
}

const sha = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
// The file as the page gets it now (through its service worker).
const served = (page, name) => page.evaluate(async (n) => {
  const bytes = await (await fetch(n)).arrayBuffer();
  return [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
}, name);

async function openInstalled(context, address) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null && window.grainline.frames > 0 &&
                             window.grainline.updates().registered, { timeout: 30000 });
  return { page, problems };
}

test('a change to any file the service worker keeps reaches the open page at the menu', { skip }, async () => {
  const dir = siteCopy();
  const server = await serve(dir, 0, { cacheControl: 'public, max-age=3600' });
  const context = await browser.createBrowserContext();
  try {
    const { page, problems } = await openInstalled(context, 'http://127.0.0.1:' + server.address().port + '/index.html');
    for (const name of KEPT.filter((n) => !MADE.includes(n))) {
      changeOneByte(path.join(dir, name));
      finishSite(dir);
      await page.evaluate(() => { window.oldVersion = true; return navigator.serviceWorker.getRegistration().then((r) => r.update()); });
      // The page reloads into the new version at the menu and says so.
      await page.waitForFunction(() => !window.oldVersion && window.grainline && window.grainline.frames > 0 &&
                                 window.grainline.storage().notices.includes('Grainline has been updated.'),
                                 { timeout: 30000 }).catch(() => {});
      assert.strictEqual(await page.evaluate(() => window.oldVersion), undefined, 'the page reloaded for ' + name);
      assert.strictEqual(await served(page, name), sha(path.join(dir, name)), name + ' as the page gets it is the new one');
      assert.ok((await page.evaluate(() => window.grainline.storage().notices)).includes('Grainline has been updated.'),
                'the player is told about ' + name);
      assert.strictEqual(await page.evaluate(() => window.grainline.error), null);
      assert.strictEqual((await dump(page)).active.MainMenuCanvas, true);
    }
    assert.deepStrictEqual(problems, []);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a new version waits while a game is played, and is not put in mid-drag', { skip }, async () => {
  const dir = siteCopy();
  fs.writeFileSync(path.join(dir, 'test-tutorial-passed.jsonl'), PLAYING);
  const server = await serve(dir, 0);
  const context = await browser.createBrowserContext();
  try {
    const { page } = await openInstalled(context, 'http://127.0.0.1:' + server.address().port +
                                                  '/index.html?seed=3&script=test-tutorial-passed.jsonl');
    assert.strictEqual((await dump(page)).active.PixelBoard, true, 'in a game');
    changeOneByte(path.join(dir, 'page.js'));
    finishSite(dir);
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForFunction(() => window.grainline.updates().waiting, { timeout: 30000 });
    const frames = await page.evaluate(() => window.grainline.frames);
    await touchDrag(page, 0, 1.5, 3.0);
    await untilIdle(page, 120);
    const now = await page.evaluate(() => ({ frames: window.grainline.frames, updates: window.grainline.updates() }));
    assert.ok(now.frames > frames, 'the same page plays on');
    assert.deepStrictEqual(now.updates, { registered: true, waiting: true, applying: false });
    assert.strictEqual((await dump(page)).active.PixelBoard, true);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The server's answers to a plain request, as [status, headers, body length].
const get = (port, name, headers) => new Promise((resolve, reject) => {
  http.get({ host: '127.0.0.1', port, path: '/' + name, headers }, (res) => {
    let length = 0;
    res.on('data', (c) => { length += c.length; });
    res.on('end', () => resolve([res.statusCode, res.headers, length]));
  }).on('error', reject);
});

test('the server sends brotli or gzip to who accepts it, and "not modified" for a file the browser has', { skip }, async () => {
  const server = await serve(site, 0);
  const port = server.address().port;
  try {
    const wasm = fs.statSync(path.join(site, 'grainline.wasm')).size;
    const [status, plain, plainLength] = await get(port, 'grainline.wasm', {});
    assert.deepStrictEqual([status, plain['content-encoding'], plainLength], [200, undefined, wasm]);
    const [, zipped, zippedLength] = await get(port, 'grainline.wasm', { 'Accept-Encoding': 'gzip, deflate' });
    assert.strictEqual(zipped['content-encoding'], 'gzip');
    assert.ok(zippedLength < wasm / 2, zippedLength + ' bytes compressed');
    const [, brotli, brotliLength] = await get(port, 'grainline.wasm', { 'Accept-Encoding': 'gzip, deflate, br, zstd' });
    assert.strictEqual(brotli['content-encoding'], 'br');
    assert.ok(brotliLength < zippedLength, brotliLength + ' bytes with brotli');
    assert.strictEqual(new Set([plain.etag, zipped.etag, brotli.etag]).size, 3, 'a tag for each copy');
    for (const [headers, etag] of [[{}, plain.etag], [{ 'Accept-Encoding': 'gzip' }, zipped.etag], [{ 'Accept-Encoding': 'br' }, brotli.etag]]) {
      const [again, , length] = await get(port, 'grainline.wasm', { ...headers, 'If-None-Match': etag });
      assert.deepStrictEqual([again, length], [304, 0]);
    }
    const [other] = await get(port, 'grainline.wasm', { 'If-None-Match': '"something-else"' });
    assert.strictEqual(other, 200);
  } finally {
    server.close();
  }
});

test('a first visit: the bytes over the wire, the worker\'s own fetches included', { skip }, async () => {
  const server = await serve(site, 0);
  const context = await browser.createBrowserContext();
  try {
    const { page } = await openInstalled(context, 'http://127.0.0.1:' + server.address().port + '/index.html');
    await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => r.active && r.active.state === 'activated'),
                               { timeout: 30000 });
    const size = KEPT.reduce((sum, n) => sum + fs.statSync(path.join(site, n)).size, 0);
    const { wire, files } = server.traffic;
    console.log('first visit: ' + wire + ' bytes over the wire for a site of ' + size + ' bytes (' + files + ' bytes sent without compression)');
    // Compressed, and the worker's copies cost only a check each: less than the site once over, and
    // at most 700 kB in all.
    assert.ok(wire < size * 0.75, wire + ' bytes over the wire');
    assert.ok(wire <= 700000, wire + ' bytes over the wire');
  } finally {
    await context.close();
    server.close();
  }
});
