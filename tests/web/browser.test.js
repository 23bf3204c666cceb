// The site in a real browser: Debian's chromium, headless, driven by puppeteer-core with touch
// emulation. Each test has a browser profile of its own, so storage starts empty.
//   GRAINLINE_WEB_BUILD=build-web GRAINLINE_BINARY=build-test/grainline NODE_PATH=build-web/npm/node_modules \
//     node --test tests/web/
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { serve } = require('../../backends/web/serve.js');
const { headlessDump, headlessScreenshot, playable, withoutTimes } = require('./headless.js');
const kit = require('./page-kit.js');
const { PHONE, PLAYING, grains, dump, untilIdle, tapButton, touchDrag } = kit;

const webBuild = process.env.GRAINLINE_WEB_BUILD;
const shots = webBuild ? path.join(webBuild, 'screenshots') : null;
const site = webBuild ? path.join(webBuild, 'site') : null;
const skip = kit.skipReason(site);

let server = null;
let browser = null;
let base = null;

test.before(async () => {
  if (skip) return;
  fs.mkdirSync(shots, { recursive: true });
  server = await serve(site, 0);
  base = 'http://127.0.0.1:' + server.address().port + '/';
  browser = await kit.launch();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const openPage = (context, query) => kit.openPage(context, base + 'index.html' + (query || ''));
const shot = (page, name) => page.screenshot({ path: path.join(shots, name + '.png') });

// The canvas where the dump has sand: every grain cell shows a colour near the first one seen for
// its colour digit (grains are shaded a little each), and none of them is the empty board's.
async function sandOnCanvas(page, d) {
  const cells = [];
  d.board.rows.forEach((row, r) => [...row].forEach((ch, c) => { if (/[0-9]/.test(ch)) cells.push([r, c, ch]); }));
  const empty = await page.evaluate(() => window.grainline.pixelAt(0.05 * 42, 0.05 * 100));
  const byDigit = new Map();
  for (const [r, c, digit] of cells.filter((_, n) => n % Math.ceil(cells.length / 40) === 0)) {
    const px = await page.evaluate((p) => window.grainline.pixelAt(p[0], p[1]), [0.05 * c, 0.05 * r]);
    assert.notDeepStrictEqual(px, empty, 'cell ' + r + ',' + c + ' shows the empty board');
    if (!byDigit.has(digit)) byDigit.set(digit, px);
    const first = byDigit.get(digit);
    const apart = Math.max(...px.map((v, k) => Math.abs(v - first[k])));
    assert.ok(apart <= 48, 'colour ' + digit + ' drawn as ' + px + ' and as ' + first);
  }
  return cells.length;
}

test('the test mode gives the headless dump of the same seed and script', { skip }, async () => {
  const script = playable('play.jsonl');
  fs.writeFileSync(path.join(site, 'test-play.jsonl'), script);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, '?seed=11&script=test-play.jsonl');
    const web = await page.evaluate(() => ({ dump: window.grainline.scriptEndDump, failed: window.grainline.failedLines }));
    assert.strictEqual(web.failed, 0);
    assert.deepStrictEqual(withoutTimes(web.dump), withoutTimes(headlessDump(11, script)));
  } finally {
    await context.close();
  }
});

test('a touch drag drops a shape, and a reload finds the same board and score', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-tutorial-passed.jsonl'), PLAYING);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, '?seed=3&script=test-tutorial-passed.jsonl');
    assert.strictEqual(grains(await dump(page)), 0);
    await touchDrag(page, 0, 1.5, 3.0);
    await untilIdle(page, 150);
    const played = await dump(page);
    assert.ok(grains(played) > 50, 'the shape\'s grains lie on the board: ' + grains(played));
    assert.strictEqual(await sandOnCanvas(page, played), grains(played));
    // The touch let sound start, and the landing played its cues on Web Audio.
    const sound = await page.evaluate(() => window.grainline.sound());
    assert.strictEqual(sound.state, 'running');
    assert.ok(sound.started > 0, JSON.stringify(sound));
    await shot(page, 'play');

    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.grainline.scriptDone && window.grainline.frames > 30, { timeout: 30000 });
    // A game left in play may come back straight into play, or through the menu's Play.
    if (await page.evaluate(() => window.grainline.buttonPlace('PlayButtonPressed'))) await tapButton(page, 'PlayButtonPressed');
    const reloaded = await dump(page);
    assert.strictEqual(grains(reloaded), grains(played));
    assert.deepStrictEqual(reloaded.board.rows, played.board.rows);
    assert.strictEqual(reloaded.fields.score, played.fields.score);
  } finally {
    await context.close();
  }
});

test('sound switched off on the settings screen is still off after a reload', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-tutorial-passed.jsonl'), PLAYING);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, '?seed=4&script=test-tutorial-passed.jsonl');
    assert.notStrictEqual((await page.evaluate(() => window.grainline.prefs())).SoundToggle, 0);
    await tapButton(page, 'EnableSettingScreen');
    assert.strictEqual((await dump(page)).active.SettingsScreen, true);
    assert.strictEqual((await dump(page)).active.SoundOffIcon, false, 'sound starts on');
    await tapButton(page, 'ToggleSound');
    assert.strictEqual((await page.evaluate(() => window.grainline.prefs())).SoundToggle, 0);
    assert.strictEqual((await dump(page)).active.SoundOffIcon, true);
    await shot(page, 'settings');
    await tapButton(page, 'CloseSettingsScreen');
    assert.strictEqual((await dump(page)).active.SettingsScreen, false);

    await page.goto(base + 'index.html', { waitUntil: 'load' });
    await page.waitForFunction(() => window.grainline.scriptDone && window.grainline.frames > 30, { timeout: 30000 });
    assert.strictEqual((await page.evaluate(() => window.grainline.prefs())).SoundToggle, 0);
    await tapButton(page, 'PlayButtonPressed');
    await tapButton(page, 'EnableSettingScreen');
    assert.strictEqual((await dump(page)).active.SoundOffIcon, true, 'the off icon shows after the reload');
  } finally {
    await context.close();
  }
});

test('a fresh start shows its first screen, and a long game is drawn as the dump has it', { skip }, async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, '');
    await untilIdle(page, 20);
    await shot(page, 'menu');
    const drops = [];
    for (let i = 0; i < 30; ++i) drops.push(JSON.stringify({ drag: { holder: i % 3, world: [0.4 + (i % 7) * 0.55, 4.8] } }), '{"until": "idle", "max": 900}');
    fs.writeFileSync(path.join(site, 'test-long.jsonl'), PLAYING + drops.join('\n') + '\n');
    const long = await openPage(context, '?seed=6&script=test-long.jsonl');
    const d = await dump(long);
    assert.ok(d.fields.score > 0);
    assert.strictEqual(await sandOnCanvas(long, d), grains(d));
    await shot(long, 'long-game');
  } finally {
    await context.close();
  }
});

// A board piled up at the left wall until sand stays in the top rows, at a score far below the
// revive offer's, with no interstitial to cover the screen: the game ends on its game-over screen.
test('a board filled to the top ends on the game-over screen, as headless ends it', { skip }, async () => {
  const script = fs.readFileSync(path.join(__dirname, 'game-over.jsonl'), 'utf8');
  fs.writeFileSync(path.join(site, 'test-game-over.jsonl'), script);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, '?seed=5&script=test-game-over.jsonl');
    const web = await page.evaluate(() => ({ dump: window.grainline.scriptEndDump, failed: window.grainline.failedLines }));
    assert.strictEqual(web.failed, 0);
    const end = JSON.parse(web.dump);
    assert.strictEqual(end.fields.gameOverFlag, true);
    assert.strictEqual(end.active.GameOverScreen, true);
    assert.strictEqual(end.active.ReviveScreen, false);
    assert.strictEqual(end.ads.onScreen, null);
    assert.deepStrictEqual(withoutTimes(web.dump), withoutTimes(headlessDump(5, script)));
    await untilIdle(page, 10);
    assert.strictEqual((await dump(page)).active.GameOverScreen, true, 'the screen stays up in real time');
    await shot(page, 'game-over');
  } finally {
    await context.close();
  }
});

// The page's painter and the window's draw one picture: on a canvas of the headless screen's own
// size, the same run's end matches the headless screenshot block by block. The two text engines
// shade glyph edges a little differently, and nothing else may differ.
// Plays `script` with `seed` in a 540 x 960 page and compares its canvas, in 16-pixel blocks, with
// the headless screenshot of the same run; keeps the page's picture as `name`. `painter` is where
// the page paints: "worker" (where the browser can hand its canvas to one) or "main", its own
// thread, as in a browser that has no OffscreenCanvas (taken away from the page for that).
async function drawnAsHeadless(seed, script, name, painter = 'worker') {
  fs.writeFileSync(path.join(site, 'test-' + name + '.jsonl'), script);
  headlessScreenshot(seed, script, path.join(site, 'test-' + name + '-headless.png'));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: { ...PHONE, width: 540, height: 960 }, userAgent: await browser.userAgent() });
    if (painter === 'main') await page.evaluateOnNewDocument(() => { delete window.OffscreenCanvas; });
    await page.goto(base + 'index.html?seed=' + seed + '&script=test-' + name + '.jsonl', { waitUntil: 'load' });
    await page.waitForFunction(() => window.grainline.scriptDone && window.grainline.frames > 0, { timeout: 30000 });
    assert.strictEqual(await page.evaluate(() => window.grainline.painter), painter);
    await untilIdle(page, 3);
    const found = await page.evaluate(async (png) => {
      const picture = new Image();
      picture.src = png;
      await picture.decode();
      const shown = await window.grainline.readCanvas();
      const [w, h] = [shown.width, shown.height];
      if (w !== picture.width || h !== picture.height) return { size: [w, h, picture.width, picture.height] };
      const page = shown.data;
      const copy = document.createElement('canvas');
      copy.width = w;
      copy.height = h;
      copy.getContext('2d').drawImage(picture, 0, 0);
      const headless = copy.getContext('2d').getImageData(0, 0, w, h).data;
      const B = 16;
      let worst = { mean: 0, at: null };
      let apart = 0;
      for (let by = 0; by < h; by += B)
        for (let bx = 0; bx < w; bx += B) {
          let sum = 0, n = 0;
          for (let y = by; y < Math.min(h, by + B); ++y)
            for (let x = bx; x < Math.min(w, bx + B); ++x) {
              const i = 4 * (y * w + x);
              const d = [0, 1, 2].map((k) => Math.abs(page[i + k] - headless[i + k]));
              sum += d[0] + d[1] + d[2];
              n += 3;
              if (Math.max(...d) > 24) ++apart;
            }
          if (sum / n > worst.mean) worst = { mean: sum / n, at: [bx, by] };
        }
      return { worst, apart: apart / (w * h) };
    }, 'test-' + name + '-headless.png');
    assert.ok(!found.size, 'the canvas is ' + JSON.stringify(found.size));
    assert.ok(found.worst.mean < 60, 'the 16-pixel block at ' + found.worst.at + ' differs by ' + found.worst.mean.toFixed(1) + ' on average');
    assert.ok(found.apart < 0.01, (100 * found.apart).toFixed(2) + ' % of the pixels differ');
    await shot(page, name + '-1080');
    return page.evaluate(() => JSON.parse(window.grainline.dump()));
  } finally {
    await context.close();
  }
}

test('the page draws the game-over screen as the headless screenshot has it', { skip }, async () => {
  await drawnAsHeadless(5, fs.readFileSync(path.join(__dirname, 'game-over.jsonl'), 'utf8'), 'game-over');
});

test('the page draws the colour-blind look, patterns and all, as the headless screenshot has it', { skip }, async () => {
  // The game-over run's first drops, a board in mid-game, with the switch on.
  const lines = fs.readFileSync(path.join(__dirname, 'game-over.jsonl'), 'utf8').split('\n').slice(0, 14);
  const d = await drawnAsHeadless(5, '{"pref": {"key": "ColorBlindToggle", "int": 1}}\n' + lines.join('\n') + '\n{"frames": 20}\n', 'colour-blind');
  assert.strictEqual(d.colorBlind, true);
  assert.ok(grains(d) > 500, 'sand on the board: ' + grains(d));
});

// A saved game of rows 0 to rows - 1 in stripes six columns wide (no colour spans the board), over
// `band` rows of one colour from wall to wall at the bottom (cleared by the next match check).
function stripedBoard(rows, band) {
  const cells = [];
  for (let r = 0; r < rows; ++r)
    for (let c = 0; c < 85; ++c) cells.push({ row: r, col: c, state: 'Occupied', colorNum: r < band ? 0 : 1 + Math.floor(c / 6) % 2 });
  const save = { score: 1200, playerLife: 2, fourthColorUnlocked: false, fifthColorUnlocked: false, sixthColorUnlocked: false,
                 seventhColorUnlocked: false, nextScoreTargetG: 25000, cells };
  return '{"savedGame": ' + JSON.stringify(JSON.stringify(save)) + '}\n';
}

test('the page draws play mid-drag, the shape and its preview over the sand, as the headless screenshot has it', { skip }, async () => {
  const script = stripedBoard(40, 0) + PLAYING +
    '{"touch": "down", "id": 1, "world": [2.105, -0.775]}\n{"frames": 3}\n{"touch": "move", "id": 1, "world": [1.6, 2.6]}\n' +
    '{"frames": 3}\n{"touch": "move", "id": 1, "world": [1.7, 2.7]}\n{"frames": 6}\n';
  // Painted on the worker and, as a browser without one paints it, on the page's own thread.
  for (const painter of ['worker', 'main']) {
    const d = await drawnAsHeadless(3, script, 'mid-drag' + (painter === 'main' ? '-main-thread' : ''), painter);
    assert.ok(grains(d) >= 40 * 85, 'the saved board came back: ' + grains(d));
  }
});

test('the page draws the board after a clear as the headless screenshot has it', { skip }, async () => {
  // A shape dropped on a board whose bottom band spans it: the band goes.
  const script = stripedBoard(30, 6) + PLAYING + '{"drag": {"holder": 1, "world": [2.1, 3.5]}}\n{"until": "idle", "max": 900}\n{"frames": 30}\n';
  const d = await drawnAsHeadless(3, script, 'after-clear');
  assert.ok(grains(d) < 30 * 85, 'the band was cleared: ' + grains(d) + ' grains');
});

// Offline play: once the service worker has installed and taken the page, the site comes from its
// cache. The page gets a server of its own (its own origin, so its own worker), which then goes away.
test('with the server gone, a reload still starts the game from the service worker\'s cache', { skip }, async () => {
  const own = await serve(site, 0);
  const address = 'http://127.0.0.1:' + own.address().port + '/index.html';
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
    await page.goto(address, { waitUntil: 'load' });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null && window.grainline.frames > 0,
                               { timeout: 30000 });
    await new Promise((resolve) => { own.close(resolve); own.closeAllConnections(); });
    const refused = await page.evaluate(() => fetch('not-cached.txt', { cache: 'no-store' }).then(() => false, () => true));
    assert.ok(refused, 'the server is still there');

    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.grainline && window.grainline.started && window.grainline.frames > 0,
                               { timeout: 30000 });
    assert.strictEqual(await page.evaluate(() => window.grainline.error), null);
    assert.deepStrictEqual(problems, []);
    assert.strictEqual((await dump(page)).active.MainMenuCanvas, true, 'the first screen is drawn');
    await shot(page, 'offline');
  } finally {
    await context.close();
    own.close();
  }
});

test('the page measures its first frame and its frame times over 600 frames of play', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-tutorial-passed.jsonl'), PLAYING);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, '?seed=8&script=test-tutorial-passed.jsonl');
    const start = await page.evaluate(() => window.grainline.frames);
    for (let i = 0; (await page.evaluate(() => window.grainline.frames)) < start + 600; ++i) {
      await touchDrag(page, i % 3, 0.5 + (i % 6) * 0.6, 3.5);
      await new Promise((r) => setTimeout(r, 1500));
    }
    const stats = await page.evaluate(() => ({ first: window.grainline.firstFrameMs, ...window.grainline.frameStats(600) }));
    const wasm = fs.statSync(path.join(site, 'grainline.wasm')).size;
    console.log('grainline.wasm: ' + wasm + ' bytes');
    assert.ok(wasm < 3 * 1024 * 1024);
    // Printed for the record, never asserted: a busy machine must not fail the suite.
    console.log('first frame ' + stats.first.toFixed(0) + ' ms after navigation; ' + stats.frames + ' frames: work median ' +
                stats.medianMs.toFixed(2) + ' ms, worst ' + stats.worstMs.toFixed(2) + ' ms; from frame to frame median ' +
                stats.gapMedianMs.toFixed(2) + ' ms, worst ' + stats.gapWorstMs.toFixed(2) + ' ms');
    assert.strictEqual(stats.frames, 600);
  } finally {
    await context.close();
  }
});
