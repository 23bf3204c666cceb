// What a player of phone games expects of the page: a loading card with its progress, a readable
// card when the game cannot start, the screen kept on only while a game is played, a note over the
// paused game when the phone is held sideways, and nothing under a notch.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../backends/web/serve.js');
const { KEPT, MADE, finishSite } = require('../../backends/web/site.js');
const kit = require('./page-kit.js');
const { PHONE, PLAYING, dump, untilIdle } = kit;

const webBuild = process.env.GRAINLINE_WEB_BUILD;
const site = webBuild ? path.join(webBuild, 'site') : null;
const shots = webBuild ? path.join(webBuild, 'screenshots') : null;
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
const shot = (page, name) => page.screenshot({ path: path.join(shots, name + '.png') });
const shown = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && getComputedStyle(e).display !== 'none' && !e.hidden;
}, id);

test('the loading card shows its progress, then gives way to the game', { skip }, async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 400 * 1024, uploadThroughput: 100 * 1024 });
    await page.goto(base + 'index.html', { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => {
      const v = Number(document.getElementById('loading').getAttribute('aria-valuenow'));
      return v >= 20 && v < 100;
    }, { timeout: 30000, polling: 20 });
    assert.ok(await shown(page, 'loading'));
    assert.match(await page.evaluate(() => document.getElementById('loading-text').textContent), /^Loading… \d+ %$/);
    await shot(page, 'loading');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.waitForFunction(() => window.grainline.frames > 0, { timeout: 60000 });
    assert.strictEqual(await page.evaluate(() => window.grainline.error), null);
    assert.strictEqual(await shown(page, 'loading'), false);
  } finally {
    await context.close();
  }
});

test('a module that cannot be fetched or started is shown as a readable error card', { skip }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grainline-broken-'));
  for (const name of KEPT.filter((n) => !MADE.includes(n))) fs.copyFileSync(path.join(site, name), path.join(dir, name));
  finishSite(dir);
  const own = await serve(dir, 0);
  const context = await browser.createBrowserContext();
  try {
    const cases = [
      ['missing', () => fs.rmSync(path.join(dir, 'grainline.wasm')), /grainline\.wasm could not be downloaded \(the server answered 404\)/],
      ['damaged', () => fs.writeFileSync(path.join(dir, 'grainline.wasm'), 'not a module'), /module could not start/],
    ];
    for (const [what, breakIt, detail] of cases) {
      breakIt();
      const page = await context.newPage();
      await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
      await page.goto('http://127.0.0.1:' + own.address().port + '/index.html', { waitUntil: 'load' });
      await page.waitForFunction(() => window.grainline.scriptDone, { timeout: 30000 });
      assert.ok(await shown(page, 'grainline-error'), what);
      assert.strictEqual(await shown(page, 'loading'), false, what);
      assert.match(await page.evaluate(() => document.getElementById('grainline-error-detail').textContent), detail);
      await shot(page, 'error-' + what);
      await page.close();
    }
  } finally {
    await context.close();
    own.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The page's wake lock, recorded: navigator.wakeLock replaced by one that notes each request and release.
const RECORD_WAKE_LOCK = () => {
  window.wakeLog = [];
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
    request: async (type) => {
      window.wakeLog.push('request ' + type);
      const lock = new EventTarget();
      lock.released = false;
      lock.release = async () => { window.wakeLog.push('release'); lock.released = true; lock.dispatchEvent(new Event('release')); };
      return lock;
    },
  } });
  // The tests hide the page by this switch, as a phone's home button would.
  window.hideForTest = (hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  };
};
const awake = (page) => page.evaluate(() => window.grainline.awake());
const settle = () => new Promise((r) => setTimeout(r, 1500));

test('the screen is kept on in a game, and let go at the menu, when hidden and at a game over', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-tutorial-passed.jsonl'), PLAYING);
  fs.writeFileSync(path.join(site, 'test-game-over.jsonl'), fs.readFileSync(path.join(__dirname, 'game-over.jsonl')));
  const context = await browser.createBrowserContext();
  try {
    const menu = await kit.openPage(context, base + 'index.html', RECORD_WAKE_LOCK);
    await settle();
    assert.strictEqual((await dump(menu)).active.MainMenuCanvas, true);
    assert.deepStrictEqual(await menu.evaluate(() => window.wakeLog), [], 'nothing asked at the menu');

    const game = await kit.openPage(context, base + 'index.html?seed=3&script=test-tutorial-passed.jsonl', RECORD_WAKE_LOCK);
    await settle();
    assert.strictEqual(await awake(game), true, 'held in a game');
    await game.evaluate(() => window.hideForTest(true));
    assert.strictEqual(await awake(game), false, 'let go when hidden');
    await game.evaluate(() => window.hideForTest(false));
    await settle();
    assert.strictEqual(await awake(game), true, 'taken again on coming back');
    assert.deepStrictEqual(await game.evaluate(() => window.wakeLog), ['request screen', 'release', 'request screen']);

    const over = await kit.openPage(context, base + 'index.html?seed=5&script=test-game-over.jsonl', RECORD_WAKE_LOCK);
    await settle();
    assert.strictEqual((await dump(over)).active.GameOverScreen, true);
    assert.strictEqual(await awake(over), false, 'not held on the game-over screen');
  } finally {
    await context.close();
  }
});

test('a phone held sideways pauses the game under a note, and upright plays on', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-tutorial-passed.jsonl'), PLAYING);
  const context = await browser.createBrowserContext();
  try {
    const page = await kit.openPage(context, base + 'index.html?seed=3&script=test-tutorial-passed.jsonl');
    assert.strictEqual(await shown(page, 'turn-upright'), false);
    await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('turn-upright')).display !== 'none', { timeout: 5000 });
    await settle();
    const frames = await page.evaluate(() => window.grainline.frames);
    await settle();
    assert.strictEqual(await page.evaluate(() => window.grainline.frames), frames, 'the game is paused');
    await shot(page, 'turn-upright');
    await page.setViewport(PHONE);
    await untilIdle(page, 10);
    assert.strictEqual(await shown(page, 'turn-upright'), false);
    assert.strictEqual((await dump(page)).active.PixelBoard, true);
  } finally {
    await context.close();
  }
});

test('with a notch and a home bar, the game is drawn inside the safe area', { skip }, async (t) => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
    const cdp = await page.createCDPSession();
    const insets = { top: 47, topMax: 47, left: 0, leftMax: 0, bottom: 34, bottomMax: 34, right: 0, rightMax: 0 };
    try {
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    } catch (e) {
      t.skip('this chromium cannot emulate safe-area insets');
      return;
    }
    await page.goto(base + 'index.html', { waitUntil: 'load' });
    await page.waitForFunction(() => window.grainline.frames > 0, { timeout: 30000 });
    await untilIdle(page, 20);
    const rect = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return [r.top, r.bottom, window.innerHeight];
    });
    // The canvas (and so the game's whole screen, letterbox and all) stops short of both.
    assert.deepStrictEqual(rect, [47, PHONE.height - 34, PHONE.height]);
    await shot(page, 'safe-area');
  } finally {
    await context.close();
  }
});
