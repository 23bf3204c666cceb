// The recordings of replays/ in the page's IndexedDB: kept in pieces that each save adds to, read
// back whole after many saves and a reload, a clean prefix after the browser is killed in a save or
// the store is damaged, the earlier page's whole files moved into pieces, two tabs never writing
// into one file. And what a save costs the page's main thread with a long recording, printed (not
// asserted): copying the folder as the earlier page did, then in pieces.
//   GRAINLINE_WEB_BUILD=build-web NODE_PATH=build-web/npm/node_modules node --test tests/web/recording-store.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const kit = require('./page-kit.js');
const { PLAYING, untilIdle, crash, withProfile } = kit;

const { site, skip } = kit.builtSite();
const served = kit.servedSite(site, skip, () => fs.writeFileSync(path.join(site, 'test-recording-playing.jsonl'), PLAYING));

const PLAY = 'index.html?seed=3&script=test-recording-playing.jsonl&record=1';
// A recording of the test's own beside the game's (the recorder owns the game's and writes it at
// its own offset), named as the oldest of them.
const FILE = '/data/replays/game-20000101-000000.jsonl';

const GAME = 'index.html';
const open = (context, address, prepare) => kit.openPage(context, served.base + (address || PLAY), prepare);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// In the page: the game's own recording, {path, text}.
const gameRecording = (page) => page.evaluate(() => {
  const { FS } = window.grainline.storageParts();
  const name = FS.readdir('/data/replays').filter((n) => /^game-\d{8}-\d{6}(-\d+)?\.jsonl$/.test(n) && !n.startsWith('game-2000')).sort().pop();
  const p = '/data/replays/' + name;
  return { path: p, text: FS.readFile(p, { encoding: 'utf8' }) };
});
const readFile = (page, file) => page.evaluate((f) => {
  const { FS } = window.grainline.storageParts();
  return FS.analyzePath(f).exists ? FS.readFile(f, { encoding: 'utf8' }) : null;
}, file || FILE);
// Appends `text` to the file, as the recorder appends.
const append = (page, text, file) => page.evaluate((f, t) => {
  const { FS } = window.grainline.storageParts();
  const stream = FS.open(f, 'a');
  const bytes = new TextEncoder().encode(t);
  FS.write(stream, bytes, 0, bytes.length);
  FS.close(stream);
}, file || FILE, text);
// A save of the folder, as each change of it asks for; resolves once it has landed.
const save = (page) => page.evaluate(() => new Promise((resolve) => {
  const { saves } = window.grainline.storageParts();
  saves.changed();
  if (saves.flushing) saves.settled.push(resolve);
  else resolve();
}));
// Polled by time: a hidden page has no animation frames.
const settle = (page) => page.waitForFunction(() => !window.grainline.storage().copying, { timeout: 30000, polling: 50 });

// What IndexedDB holds for `file`, read from any page of the site: its entry, its pieces (number,
// writing, size) and the text they make in order.
const stored = (page, file) => page.evaluate((f) => new Promise((resolve, reject) => {
  const request = indexedDB.open('/data');
  request.onerror = () => reject(String(request.error));
  request.onsuccess = () => {
    const db = request.result;
    const store = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
    const entry = store.get(f);
    const keys = store.getAllKeys(IDBKeyRange.bound([f], [f, []]));
    const values = store.getAll(IDBKeyRange.bound([f], [f, []]));
    values.onsuccess = () => {
      const e = entry.result;
      const pieces = keys.result.map((k, i) => ({ n: k[2], id: k[1], size: values.result[i].bytes.length }));
      const text = new TextDecoder().decode(new Uint8Array(values.result.flatMap((v) => [...v.bytes])));
      db.close();
      resolve(e ? { recording: e.recording || null, contents: e.contents ? new TextDecoder().decode(e.contents) : null, pieces, text }
                : { recording: null, contents: null, pieces, text });
    };
  };
}), file || FILE);
// Whether the page plays `text` as a replay, opened from the menu: "" when it does, else why not.
async function plays(page, text) {
  await untilIdle(page, 30);
  if (await page.evaluate(() => window.grainline.buttonPlace('LaterButton'))) await kit.tapButton(page, 'LaterButton');
  return page.evaluate((t) => window.grainline.watchReplay(t), text);
}
// The page hidden (the game pauses, which hands the recorder's lines to the file and saves) until
// its copy has landed.
async function hide(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden, { polling: 50 });
  await settle(page);
  return other;
}
// A page of the site that is not the game, to look into or damage its IndexedDB with the game closed.
async function sitePage(context) {
  const page = await context.newPage();
  await page.goto(served.base + 'icon.svg');
  return page;
}

// Replay lines: the game's own recording's first lines (a replay of this version) and filler that
// plays as frames of nothing, `n` bytes of it in whole lines.
const filler = (n) => {
  const line = '{"frames":1}\n';
  return line.repeat(Math.max(1, Math.floor(n / line.length)));
};

test('a recording grown by many saves is stored a piece a save and reads back whole after a reload', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const page = await open(context);
    const start = (await gameRecording(page)).text;
    await page.evaluate((f, t) => window.grainline.storageParts().FS.writeFile(f, t), FILE, start);
    await save(page);
    const appended = [];
    for (let i = 0; i < 60; ++i) {
      const text = filler(20 + 37 * i);
      appended.push(text);
      await append(page, text);
      await save(page);
    }
    const written = await readFile(page);
    assert.strictEqual(written, start + appended.join(''));
    const s = await stored(page);
    assert.strictEqual(s.text, written);
    assert.strictEqual(s.contents, '', 'the entry holds no bytes of its own');
    assert.deepStrictEqual(s.recording && { length: s.recording.length, pieces: s.recording.pieces }, { length: written.length, pieces: 61 });
    // The first save wrote what there was; each later one, just what was appended before it.
    assert.deepStrictEqual(s.pieces.map((p) => p.size), [start.length, ...appended.map((t) => t.length)]);
    assert.strictEqual(new Set(s.pieces.map((p) => p.id)).size, 1);
    await untilIdle(page, 20);
    await hide(page);
    const game = await gameRecording(page);
    await crash(page);

    const again = await open(context, GAME);
    assert.strictEqual(await readFile(again), written);
    assert.strictEqual(await readFile(again, game.path), game.text, "the game's own recording too");
    // A reload changes nothing stored: the next save adds nothing to the piece.
    await save(again);
    assert.strictEqual((await stored(again)).pieces.length, 61);
    assert.strictEqual(await plays(again, written), '');
  } finally {
    await context.close();
  }
});

test('a browser killed during a save leaves a prefix of the recording, in whole lines, that still plays', { skip }, async () => {
  // The kill comes at once, and later: in the save's transaction or after it.
  for (const wait of [0, 3, 15, 60]) {
    await withProfile(async (profile) => {
      const page = await open(await profile.open());
      const start = (await gameRecording(page)).text;
      await page.evaluate((f, t) => window.grainline.storageParts().FS.writeFile(f, t), FILE, start + filler(1 << 20));
      await save(page);
      const before = await readFile(page);
      await append(page, filler(4 << 20));
      const written = await readFile(page);
      await page.evaluate(() => window.grainline.storageParts().saves.changed());
      if (wait) await sleep(wait);
      await profile.kill();

      const again = await open(await profile.open(), GAME);
      const found = await readFile(again);
      console.log(`# killed ${wait} ms into a save of 4 MB onto 1 MB: ${found.length === written.length ? 'the save landed' : found.length === before.length ? 'the save before it' : found.length + ' bytes'}`);
      assert.ok(found.length >= before.length && written.startsWith(found), 'a prefix of what was written, no shorter than the last save');
      assert.ok(found.endsWith('\n'));
      assert.strictEqual(await plays(again, found), '');
    });
  }
});

test("the earlier page's recording, stored whole, is read and moved into pieces", { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const page = await open(context);
    const text = (await gameRecording(page)).text + filler(300 << 10);
    // Stored as the earlier page stored the whole folder (emscripten's IDBFS), then no other save.
    await page.evaluate((f, t) => new Promise((resolve, reject) => {
      const { FS } = window.grainline.storageParts();
      FS.writeFile(f, t);
      FS.syncfs(false, (err) => (err ? reject(String(err)) : resolve()));
    }), FILE, text);
    await crash(page);
    const look = await sitePage(context);
    const old = await stored(look);
    assert.deepStrictEqual([old.recording, old.contents === text, old.pieces.length], [null, true, 0], 'the whole file is stored');
    await look.close();

    const again = await open(context);
    assert.strictEqual(await readFile(again), text);
    await settle(again);
    const moved = await stored(again);
    assert.strictEqual(moved.contents, '');
    assert.strictEqual(moved.text, text);
    assert.deepStrictEqual(moved.pieces.map((p) => p.size), [256 << 10, text.length - (256 << 10)]);
    await again.close();
    assert.strictEqual(await readFile(await open(context)), text);
  } finally {
    await context.close();
  }
});

// A store damaged in the middle of a recording: the read keeps the pieces before the damage.
const DAMAGES = [{ name: 'a piece is missing', kind: 'missing' }, { name: 'a piece\'s bytes do not match its sum', kind: 'sum' }];
for (const d of DAMAGES) {
  test('when ' + d.name + ', the recording reads as the pieces before it, and is stored whole again', { skip }, async () => {
    const context = await served.browser.createBrowserContext();
    try {
      const page = await open(context);
      const parts = [(await gameRecording(page)).text, filler(500), filler(900)];
      await page.evaluate((f, t) => window.grainline.storageParts().FS.writeFile(f, t), FILE, parts[0]);
      await save(page);
      for (const p of parts.slice(1)) {
        await append(page, p);
        await save(page);
      }
      await crash(page);
      const look = await sitePage(context);
      await look.evaluate((f, kind) => new Promise((resolve) => {
        indexedDB.open('/data').onsuccess = (e) => {
          const db = e.target.result;
          const tx = db.transaction(['FILE_DATA'], 'readwrite');
          const store = tx.objectStore('FILE_DATA');
          const cursor = store.openCursor(IDBKeyRange.bound([f], [f, []]));
          cursor.onsuccess = () => {
            const c = cursor.result;
            if (c.key[2] !== 1) { c.continue(); return; }
            if (kind === 'missing') {
              c.delete();
            } else {
              c.value.bytes[3] ^= 1;
              c.update(c.value);
            }
          };
          tx.oncomplete = () => { db.close(); resolve(); };
        };
      }), FILE, d.kind);
      await look.close();

      const again = await open(context);
      assert.strictEqual(await readFile(again), parts[0]);
      await settle(again);
      const s = await stored(again);
      assert.strictEqual(s.text, parts[0], 'stored again as read, the damaged and later pieces gone');
      assert.strictEqual(s.recording.length, parts[0].length);
      assert.strictEqual(new Set(s.pieces.map((p) => p.id)).size, 1);
    } finally {
      await context.close();
    }
  });
}

test('a second tab writes nothing into the recordings, and takes them over whole', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const first = await open(context);
    const base = (await gameRecording(first)).text;
    await first.evaluate((f, t) => window.grainline.storageParts().FS.writeFile(f, t), FILE, base);
    await save(first);
    const second = await open(context, 'index.html');
    assert.strictEqual((await second.evaluate(() => window.grainline.storage())).writer, false);
    // The second tab read the file as the first had stored it; what it adds stays in its memory.
    assert.strictEqual(await readFile(second), base);
    await append(second, '{"frames":2}\n');
    await save(second);
    await append(first, filler(2000));
    await save(first);
    const firsts = await readFile(first);
    assert.strictEqual((await stored(first)).text, firsts);

    await Promise.all([second.waitForNavigation({ waitUntil: 'load' }), second.click('#grainline-other-tab button')]);
    await second.waitForFunction(() => window.grainline.started && window.grainline.frames > 30, { timeout: 30000 });
    assert.strictEqual((await second.evaluate(() => window.grainline.storage())).writer, true);
    assert.strictEqual(await readFile(second), firsts);
    await append(second, filler(100));
    await save(second);
    const s = await stored(second);
    assert.strictEqual(s.text, firsts + filler(100));
    assert.strictEqual(new Set(s.pieces.map((p) => p.id)).size, 1);
    const mine = await gameRecording(second);
    await untilIdle(second, 10);
    await save(second);
    assert.strictEqual((await stored(second, mine.path)).text, await readFile(second, mine.path));
  } finally {
    await context.close();
  }
});

// Without Web Locks and a channel between tabs, two tabs started together both write.
const NO_LOCKS = () => {
  Object.defineProperty(navigator, 'locks', { get: () => undefined, configurable: true });
  window.BroadcastChannel = undefined;
};

test('two tabs that both write one recording never store pieces of both in it', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const tabs = [await open(context, PLAY, NO_LOCKS), await open(context, 'index.html', NO_LOCKS)];
    for (const t of tabs) assert.strictEqual((await t.evaluate(() => window.grainline.storage())).writer, true);
    const base = (await gameRecording(tabs[0])).text;
    for (const [i, t] of tabs.entries())
      await t.evaluate((f, text) => window.grainline.storageParts().FS.writeFile(f, text), FILE, base + '{"frames":' + (i + 1) + '}\n');
    // Each tab in turn adds to its own file and saves: what is stored is always one tab's file, whole.
    for (let round = 0; round < 6; ++round) {
      const t = tabs[round % 2];
      await append(t, filler(200 + round));
      await save(t);
      assert.strictEqual((await stored(t)).text, await readFile(t), 'round ' + round);
    }
    const s = await stored(tabs[0]);
    assert.strictEqual(new Set(s.pieces.map((p) => p.id)).size, 1);
  } finally {
    await context.close();
  }
});

// The main thread's time in a save with a long recording: the page hidden (no frames), the
// recording grown by 64 KB since the last save, the tasks' time as chromium counts it.
test('what a save costs the main thread with a long recording (printed)', { skip }, async () => {
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  for (const size of [1 << 20, 8 << 20]) {
    const context = await served.browser.createBrowserContext();
    try {
      const page = await open(context);
      const start = (await gameRecording(page)).text;
      await page.evaluate((f, t) => window.grainline.storageParts().FS.writeFile(f, t), FILE, start + filler(size));
      await save(page);
      const other = await context.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.hidden, { polling: 50 });
      await sleep(300);
      await settle(page);
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      const measure = async (how) => {
        const times = [];
        for (let i = 0; i < 5; ++i) {
          await append(page, filler(64 << 10));
          const t0 = await taskSeconds();
          await page.evaluate(how);
          times.push((await taskSeconds() - t0) * 1000);
        }
        return median(times);
      };
      const idle = await measure(() => new Promise((r) => setTimeout(r, 0)));
      const pieces = await measure(() => new Promise((resolve) => {
        const { saves } = window.grainline.storageParts();
        saves.flush();
        saves.settled.push(resolve);
      }));
      // The earlier page's save: the whole folder through emscripten's IDBFS.
      const whole = await measure(() => new Promise((resolve) => window.grainline.storageParts().FS.syncfs(false, resolve)));
      const mb = (size >> 20) + ' MB';
      console.log(`# a save with a ${mb} recording, 64 KB added: main thread ${whole.toFixed(1)} ms copied whole, ` +
                  `${pieces.toFixed(1)} ms in pieces (a page task with no save: ${idle.toFixed(1)} ms)`);
    } finally {
      await context.close();
    }
  }
});
