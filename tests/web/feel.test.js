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

const { site, shots, skip } = kit.builtSite();

const served = kit.servedSite(site, skip, () => fs.mkdirSync(shots, { recursive: true }));
const shot = (page, name) => page.screenshot({ path: path.join(shots, name + '.png') });
const shown = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && getComputedStyle(e).display !== 'none' && !e.hidden;
}, id);

test('the loading card shows its progress, then gives way to the game', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE, userAgent: await served.browser.userAgent() });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 400 * 1024, uploadThroughput: 100 * 1024 });
    await page.goto(served.base + 'index.html', { waitUntil: 'domcontentloaded' });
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
  const context = await served.browser.createBrowserContext();
  try {
    const cases = [
      ['missing', () => fs.rmSync(path.join(dir, 'grainline.wasm')), /grainline\.wasm could not be downloaded \(the server answered 404\)/],
      ['damaged', () => fs.writeFileSync(path.join(dir, 'grainline.wasm'), 'not a module'), /module could not start/],
    ];
    for (const [what, breakIt, detail] of cases) {
      breakIt();
      const page = await context.newPage();
      await page.emulate({ viewport: PHONE, userAgent: await served.browser.userAgent() });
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
  const context = await served.browser.createBrowserContext();
  try {
    const menu = await kit.openPage(context, served.base + 'index.html', RECORD_WAKE_LOCK);
    await settle();
    assert.strictEqual((await dump(menu)).active.MainMenuCanvas, true);
    assert.deepStrictEqual(await menu.evaluate(() => window.wakeLog), [], 'nothing asked at the menu');

    const game = await kit.openPage(context, served.base + 'index.html?seed=3&script=test-tutorial-passed.jsonl', RECORD_WAKE_LOCK);
    await settle();
    assert.strictEqual(await awake(game), true, 'held in a game');
    await game.evaluate(() => window.hideForTest(true));
    assert.strictEqual(await awake(game), false, 'let go when hidden');
    await game.evaluate(() => window.hideForTest(false));
    await settle();
    assert.strictEqual(await awake(game), true, 'taken again on coming back');
    assert.deepStrictEqual(await game.evaluate(() => window.wakeLog), ['request screen', 'release', 'request screen']);

    const over = await kit.openPage(context, served.base + 'index.html?seed=5&script=test-game-over.jsonl', RECORD_WAKE_LOCK);
    await settle();
    assert.strictEqual((await dump(over)).active.GameOverScreen, true);
    assert.strictEqual(await awake(over), false, 'not held on the game-over screen');
  } finally {
    await context.close();
  }
});

test('a phone held sideways pauses the game under a note, and upright plays on', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-tutorial-passed.jsonl'), PLAYING);
  const context = await served.browser.createBrowserContext();
  try {
    const page = await kit.openPage(context, served.base + 'index.html?seed=3&script=test-tutorial-passed.jsonl');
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
  const context = await served.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE, userAgent: await served.browser.userAgent() });
    const cdp = await page.createCDPSession();
    const insets = { top: 47, topMax: 47, left: 0, leftMax: 0, bottom: 34, bottomMax: 34, right: 0, rightMax: 0 };
    try {
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    } catch (e) {
      t.skip('this chromium cannot emulate safe-area insets');
      return;
    }
    await page.goto(served.base + 'index.html', { waitUntil: 'load' });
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

// 28 shapes dropped, then a 29th whose clear is a combo: 90 frames after it the camera shakes and
// the phone has vibrated at each clear (with the switch on).
function comboScript(prefs) {
  const lines = Object.entries(prefs).map(([key, value]) => JSON.stringify({ pref: { key, int: value } }));
  lines.push(PLAYING.trim());
  for (let i = 0; i <= 28; ++i) {
    lines.push(JSON.stringify({ drag: { holder: i % 3, world: [0.4 + (i % 7) * 0.55, 4.8] } }));
    lines.push(i < 28 ? '{"until": "idle", "max": 900}' : '{"frames": 90}');
  }
  return lines.join('\n') + '\n';
}

const RECORD_VIBRATION = () => {
  window.vibrations = [];
  Object.defineProperty(Navigator.prototype, 'vibrate', { configurable: true, value: (ms) => { window.vibrations.push(ms); return true; } });
};
const NO_VIBRATION = () => {
  window.vibrations = [];
  Object.defineProperty(Navigator.prototype, 'vibrate', { configurable: true, value: undefined });
};

test('the phone vibrates at each clear with the switch on, never with it off, and quietly has none', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    for (const [name, on, prepare] of [['on', 1, RECORD_VIBRATION], ['off', 0, RECORD_VIBRATION], ['no vibration', 1, NO_VIBRATION]]) {
      const file = 'test-combo-vibration-' + on + '.jsonl';
      fs.writeFileSync(path.join(site, file), comboScript({ VibrationToggle: on }));
      const page = await kit.openPage(context, served.base + 'index.html?seed=6&script=' + file, prepare);
      const calls = await page.evaluate(() => window.vibrations);
      if (name === 'on') assert.deepStrictEqual(calls, [50, 50, 50, 50], name);
      else assert.deepStrictEqual(calls, [], name);
      await page.close();
    }
  } finally {
    await context.close();
  }
});

test('a device that asks for reduced motion starts with the switch on, and the combo does not shake', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-combo.jsonl'), comboScript({}));
  const context = await served.browser.createBrowserContext();
  try {
    for (const reduce of [false, true]) {
      const page = await context.newPage();
      await page.emulate({ viewport: PHONE, userAgent: await served.browser.userAgent() });
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reduce ? 'reduce' : 'no-preference' }]);
      await page.goto(served.base + 'index.html?seed=6&script=test-combo.jsonl', { waitUntil: 'load' });
      await page.waitForFunction(() => window.grainline.scriptDone && window.grainline.frames > 0, { timeout: 30000 });
      const end = JSON.parse(await page.evaluate(() => window.grainline.scriptEndDump));
      assert.strictEqual(end.shaking, !reduce, reduce ? 'no shake with reduced motion' : 'the combo shakes');
      assert.strictEqual((await page.evaluate(() => window.grainline.prefs())).ReduceMotionToggle, reduce ? 1 : undefined);
      if (reduce) {
        await kit.tapButton(page, 'EnableSettingScreen');
        assert.strictEqual((await dump(page)).active.ReduceMotionOffIcon, false, 'the switch shows on');
        await shot(page, 'settings-reduce-motion');
      }
      await page.close();
    }
  } finally {
    await context.close();
  }
});

// The browser's notification prompt, recorded: Notification replaced by one that notes each request
// and grants it. The tutorial is marked passed, so Play goes straight into a game.
const RECORD_NOTIFICATIONS = () => {
  window.permissionAsks = 0;
  let state = 'default';
  window.Notification = class { static get permission() { return state; } };
  window.Notification.requestPermission = () => { window.permissionAsks++; state = 'granted'; return Promise.resolve(state); };
  for (const key of ['TutorialPassed', 'TutorialSeen']) localStorage.setItem('grainline:' + key, 'i:1');
};
const NOTIFY_KEY = 'Permission:android.permission.POST_NOTIFICATIONS';

test('notifications are asked by the browser\'s own prompt, at a tap after a game, never at the first launch', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const page = await kit.openPage(context, served.base + 'index.html', RECORD_NOTIFICATIONS);
    await untilIdle(page, 20);
    assert.strictEqual((await dump(page)).active.PermissionPrompt, undefined, 'no placeholder prompt');
    await page.touchscreen.tap(40, 40);
    await settle();
    assert.strictEqual(await page.evaluate(() => window.permissionAsks), 0, 'not asked at the first launch, before any play');
    await kit.tapPlay(page);
    await settle();
    assert.strictEqual((await dump(page)).active.PixelBoard, true, 'in a game');
    await tapButtonAnd(page, 'EnableSettingScreen');
    await tapButtonAnd(page, 'HomeButton');
    await settle();
    assert.strictEqual((await dump(page)).active.MainMenuCanvas, true, 'back at the menu');
    assert.strictEqual(await page.evaluate(() => window.permissionAsks), 0, 'not asked without a tap on the menu');
    await page.touchscreen.tap(40, 40);
    await settle();
    assert.strictEqual(await page.evaluate(() => window.permissionAsks), 1, 'asked at the tap');
    assert.strictEqual((await page.evaluate(() => window.grainline.prefs()))[NOTIFY_KEY], 1, 'the answer reached the game');
  } finally {
    await context.close();
  }
});
const tapButtonAnd = (page, handler) => kit.tapButton(page, handler).then(() => untilIdle(page, 20));

test('the site installs: PNG icons of each size, a maskable one inside its safe circle, no installability errors', { skip }, async () => {
  // The browser's own profile (a context of its own would be incognito, where nothing installs),
  // on a server of its own, so that no other test's worker is there.
  const context = served.browser.defaultBrowserContext();
  const own = await serve(site, 0);
  let page = null;
  try {
    page = await kit.openPage(context, 'http://127.0.0.1:' + own.address().port + '/index.html');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    const sizes = await page.evaluate(async () => {
      const out = {};
      for (const name of ['icon-180.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png']) {
        const img = new Image();
        img.src = name;
        await img.decode();
        out[name] = [img.naturalWidth, img.naturalHeight];
      }
      return out;
    });
    assert.deepStrictEqual(sizes, { 'icon-180.png': [180, 180], 'icon-192.png': [192, 192], 'icon-512.png': [512, 512],
                                    'icon-maskable-512.png': [512, 512] });
    // A launcher may cut the maskable icon down to the circle of 40 % of its size around the middle:
    // outside it only the plain background may show, and the art must be inside.
    const zone = await page.evaluate(async () => {
      const img = new Image();
      img.src = 'icon-maskable-512.png';
      await img.decode();
      const c = document.createElement('canvas');
      c.width = c.height = 512;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, 512, 512).data;
      const [r0, g0, b0] = [d[0], d[1], d[2]];
      let outside = 0, art = 0;
      for (let y = 0; y < 512; ++y)
        for (let x = 0; x < 512; ++x) {
          const i = 4 * (y * 512 + x);
          const differs = Math.max(Math.abs(d[i] - r0), Math.abs(d[i + 1] - g0), Math.abs(d[i + 2] - b0)) > 2;
          if (!differs) continue;
          if (Math.hypot(x + 0.5 - 256, y + 0.5 - 256) > 0.4 * 512) ++outside;
          else ++art;
        }
      return { background: [r0, g0, b0], outside, art };
    });
    assert.deepStrictEqual(zone.background, [0x1b, 0x1d, 0x2b]);
    assert.strictEqual(zone.outside, 0, 'art outside the safe circle');
    assert.ok(zone.art > 10000, 'the art is there: ' + zone.art + ' pixels');

    const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
    assert.strictEqual(manifest.id, './');
    assert.strictEqual(manifest.background_color, '#fff8ee', 'the cream of the loading card and the menu');
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors, []);
  } finally {
    if (page) await page.close();
    own.close();
  }
});
