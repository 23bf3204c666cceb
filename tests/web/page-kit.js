// What the browser tests do with a page of the game: open it as a phone would, wait for its
// frames, drag shapes and tap buttons with real touches, read its dump.
'use strict';
const assert = require('node:assert');

const fs = require('fs');
const os = require('os');
const path = require('path');

const chromium = process.env.GRAINLINE_CHROMIUM || '/usr/bin/chromium';
let puppeteer = null;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  puppeteer = null;
}

// Why the browser tests cannot run on the built `site`, or false when they can.
const skipReason = (site) => !site || !fs.existsSync(path.join(site, 'index.html')) ? 'no built site (GRAINLINE_WEB_BUILD)'
  : !puppeteer ? 'puppeteer-core is not installed (tools/install-deps.sh installs it)'
  : !fs.existsSync(chromium) ? 'no chromium at ' + chromium : false;

// Debian's chromium, headless; `options` go to puppeteer (a userDataDir, say).
const launch = (options) => puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run', '--mute-audio'],
  ...options,
});

const PHONE = { width: 412, height: 860, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false };

// A script that passes the tutorial and presses Play on the menu, for tests of play itself.
const PLAYING = '{"pref": {"key": "TutorialPassed", "int": 1}}\n{"pref": {"key": "TutorialSeen", "int": 1}}\n{"frames": 30}\n{"press": "PlayButtonPressed"}\n{"frames": 30}\n';

const grains = (d) => d.board.rows.join('').replace(/[.#]/g, '').length;
const dump = (page) => page.evaluate(() => JSON.parse(window.grainline.dump()));

// A new page of `context` at `address`, once its script has ended and a frame has run; `prepare`
// runs in the page before any of its own scripts (to take a browser feature away, say).
async function openPage(context, address, prepare) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.emulate({ viewport: PHONE, userAgent: await context.browser().userAgent() });
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(() => window.grainline && window.grainline.scriptDone && window.grainline.frames > 0,
                             { timeout: 30000 });
  const error = await page.evaluate(() => window.grainline.error);
  assert.strictEqual(error, null, 'the page failed: ' + error);
  assert.deepStrictEqual(problems, []);
  return page;
}

async function untilIdle(page, frames) {
  const start = await page.evaluate(() => window.grainline.frames);
  await page.waitForFunction((n) => window.grainline.frames >= n, { timeout: 60000 }, start + frames);
}

// A real tap at the place where the engine's hit-test finds the button bound to `handler`.
async function tapButton(page, handler) {
  const place = await page.evaluate((h) => window.grainline.buttonPlace(h), handler);
  assert.ok(place, 'no shown button for ' + handler);
  await page.touchscreen.tap(place[0], place[1]);
  await untilIdle(page, 10);
}

// Where a test file finds the built site: `webBuild` (GRAINLINE_WEB_BUILD), its `site` and
// `screenshots` folders (null without a build), and why its tests cannot run (`skip`, or false).
function builtSite() {
  const webBuild = process.env.GRAINLINE_WEB_BUILD || null;
  const site = webBuild ? path.join(webBuild, 'site') : null;
  const shots = webBuild ? path.join(webBuild, 'screenshots') : null;
  return { webBuild, site, shots, skip: skipReason(site) };
}

// For a test file: serves `site` and starts a browser before its tests (after `prepare`, when
// given), and stops both after them. The object returned holds `base` (the site's address) and
// `browser` once they are up; nothing starts when `skip` says the tests cannot run.
function servedSite(site, skip, prepare) {
  const test = require('node:test');
  const { serve } = require('../../backends/web/serve.js');
  const state = { base: null, browser: null, server: null };
  test.before(async () => {
    if (skip) return;
    if (prepare) prepare();
    state.server = await serve(site, 0);
    state.base = 'http://127.0.0.1:' + state.server.address().port + '/';
    state.browser = await launch();
  });
  test.after(async () => {
    if (state.browser) await state.browser.close();
    if (state.server) state.server.close();
  });
  return state;
}

// Play from the menu, as a player taps it: the review prompt that a few visits bring up over the
// menu takes the taps until it is answered, so it is put off first ("Later").
async function tapPlay(page) {
  if (await page.evaluate(() => window.grainline.buttonPlace('LaterButton'))) await tapButton(page, 'LaterButton');
  await tapButton(page, 'PlayButtonPressed');
}

// Drags the shape in holder `holder` to the world point (x, y) with one finger, as a player would.
async function touchDrag(page, holder, x, y) {
  const centres = [[0.705, -0.775], [2.105, -0.775], [3.505, -0.775]];
  const [sx, sy] = await page.evaluate((p) => window.grainline.worldToClient(p[0], p[1]), centres[holder]);
  const [tx, ty] = await page.evaluate((p) => window.grainline.worldToClient(p[0], p[1]), [x, y]);
  await page.touchscreen.touchStart(sx, sy);
  for (let i = 1; i <= 6; ++i) {
    await page.touchscreen.touchMove(sx + (tx - sx) * i / 6, sy + (ty - sy) * i / 6);
    await new Promise((r) => setTimeout(r, 40));
  }
  await page.touchscreen.touchEnd();
}

// The page's renderer dies (CDP Page.crash): no pagehide, nothing in flight finishes.
async function crash(page) {
  const session = await page.createCDPSession();
  const crashed = new Promise((resolve) => page.once('error', resolve));
  session.send('Page.crash').catch(() => {});
  await crashed;
}

// A browser on a profile folder of its own, which outlives the browser: `open` (re)launches it,
// `kill` kills its processes with SIGKILL, as an out-of-memory kill or a flat battery would.
async function withProfile(body) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grainline-profile-'));
  let own = null;
  const profile = {
    async open() {
      own = await launch({ userDataDir: dir });
      return own.defaultBrowserContext();
    },
    async close() {
      await own.close();
      own = null;
    },
    async kill() {
      const child = own.process();
      own = null;
      const gone = new Promise((resolve) => child.once('exit', resolve));
      process.kill(-child.pid, 'SIGKILL');  // its whole process group: the browser and its renderers
      await gone;
    },
  };
  try {
    await body(profile);
  } finally {
    if (own) await own.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = { skipReason, builtSite, launch, servedSite, PHONE, PLAYING, grains, dump, openPage, untilIdle, tapButton, tapPlay, touchDrag,
                   crash, withProfile };
