// The saved game in a real browser, through what goes wrong in one: the browser process killed, the
// page's renderer crashed, a second tab of the game, IndexedDB missing or failing, a damaged copy
// in localStorage. Each test plays real moves with touches, ends the visit the hard way, and
// compares the board the next visit brings back with the one the player last saved.
//   GRAINLINE_WEB_BUILD=build-web NODE_PATH=build-web/npm/node_modules node --test tests/web/saves.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const kit = require('./page-kit.js');
const { PLAYING, grains, dump, untilIdle, tapButton, tapPlay, touchDrag, crash, withProfile } = kit;

const { site, skip } = kit.builtSite();

// A visit that plays at once (tutorial passed, Play pressed), and the plain game.
const PLAY = 'index.html?seed=3&script=test-saves-playing.jsonl';
const GAME = 'index.html';
// How long a killed browser has run since the player's last save: the browser writes what it keeps
// in memory (localStorage) to disk a few seconds after a change.
const KEPT_MS = 6000;

const served = kit.servedSite(site, skip, () => fs.writeFileSync(path.join(site, 'test-saves-playing.jsonl'), PLAYING));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const open = (context, address, prepare) => kit.openPage(context, served.base + address, prepare);
const storage = (page) => page.evaluate(() => (window.grainline.storage ? window.grainline.storage() : {}));

// Until the sand lies still: two dumps a second apart with the same board.
async function settled(page) {
  let last = null;
  for (;;) {
    await untilIdle(page, 30);
    const d = await dump(page);
    if (last && JSON.stringify(d.board.rows) === JSON.stringify(last.board.rows)) return d;
    last = d;
  }
}

// A move: a shape from holder `holder` dropped over column x, played until it has settled.
async function move(page, holder, x) {
  await touchDrag(page, holder, x, 3.0);
  return settled(page);
}

// Home from the settings screen, which saves the game and goes back to the menu; then Play again.
async function home(page) {
  await tapButton(page, 'EnableSettingScreen');
  await tapButton(page, 'HomeButton');
  await untilIdle(page, 30);
}

// The board a new visit brings back: the saved game comes back at the menu's Play.
async function resumed(context, prepare) {
  const page = await open(context, GAME, prepare);
  await untilIdle(page, 30);
  if (await page.evaluate(() => window.grainline.buttonPlace('PlayButtonPressed') || window.grainline.buttonPlace('LaterButton'))) await tapPlay(page);
  return { page, board: await settled(page) };
}

// A real visibility change: another tab comes to the front and goes again.
async function hideAndShow(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden);
  await other.close();
  await page.bringToFront();
  await page.waitForFunction(() => !document.hidden);
  await untilIdle(page, 10);
}

const sameGame = (found, played) => {
  assert.deepStrictEqual(found.board.rows, played.board.rows);
  assert.strictEqual(found.fields.score, played.fields.score);
};

// IndexedDB refusing every write, as a page closed before its copy there lands leaves it.
const IDB_REFUSES = () => {
  IDBObjectStore.prototype.put = function () { throw new DOMException('the disk is full', 'QuotaExceededError'); };
};

test('a kill of the browser soon after a start that put back the closing page\'s copy keeps the saved game', { skip }, async () => {
  await withProfile(async (profile) => {
    const page = await open(await profile.open(), PLAY, IDB_REFUSES);
    await move(page, 0, 1.5);
    const played = await move(page, 1, 2.6);
    assert.ok(grains(played) > 100, 'sand on the board: ' + grains(played));
    // The browser is closed with the game in localStorage only. Started again, it puts the copy
    // back in the data folder; a few seconds later it is killed.
    await page.close();
    await profile.close();
    const again = await open(await profile.open(), GAME);
    await untilIdle(again, 30);
    await sleep(KEPT_MS);
    await profile.kill();
    const { board } = await resumed(await profile.open());
    sameGame(board, played);
  });
});

// A copy of the saved game made when the page was hidden, then a later save (Home) or a restart
// from the settings screen, then the visit ends without a goodbye: the next visit has the later game.
const LATER_SAVES = [
  { name: 'Home', then: home, expect: (found, played) => sameGame(found, played) },
  { name: 'Restart on the settings screen',
    then: async (page) => {
      await tapButton(page, 'EnableSettingScreen');
      await tapButton(page, 'RestartButton');
      await tapButton(page, 'RestartConfirmButton');
      await untilIdle(page, 30);
    },
    expect: (found) => assert.strictEqual(grains(found), 0, 'the restarted game comes back empty') },
];
const ENDINGS = [
  { name: 'a crash of the page', end: async (page) => { await crash(page); return page.browserContext(); } },
  { name: 'a kill of the browser', end: async (page, profile) => { await sleep(KEPT_MS); await profile.kill(); return profile.open(); } },
];
for (const later of LATER_SAVES) {
  for (const ending of ENDINGS) {
    test(later.name + ' after the page was hidden, then ' + ending.name + ': the next visit has the later game', { skip }, async () => {
      await withProfile(async (profile) => {
        const page = await open(await profile.open(), PLAY);
        await move(page, 0, 1.5);
        await hideAndShow(page);
        const played = await move(page, 2, 3.0);
        await later.then(page);
        const next = await ending.end(page, profile);
        const { board } = await resumed(next);
        later.expect(board, played);
      });
    });
  }
}

// Without Web Locks (a page not served securely) the tabs settle who writes over a BroadcastChannel.
const NO_LOCKS = () => Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined, configurable: true });

for (const [how, prepare] of [['', null], [' (without Web Locks)', NO_LOCKS]]) {
  test('a second tab' + how + ' says the game is open in the other and writes nothing', { skip }, async () => {
    const context = await served.browser.createBrowserContext();
    try {
      const first = await open(context, PLAY, prepare);
      await move(first, 0, 1.5);
      const launches = (await first.evaluate(() => window.grainline.prefs())).LaunchNumber;
      const stored = await first.evaluate(() => localStorage.getItem('grainline:LaunchNumber'));
      // A second tab, left on the menu; the first comes back to the front and plays on.
      const second = await open(context, GAME, prepare);
      const tabs = [await storage(first), await storage(second)];
      const card = await second.evaluate(() => {
        const c = document.getElementById('grainline-other-tab');
        return c ? c.getBoundingClientRect().height : 0;
      });
      // Its preferences change in memory only: its start counted a launch that is not stored.
      const counted = (await second.evaluate(() => window.grainline.prefs())).LaunchNumber;
      const storedAfter = await second.evaluate(() => localStorage.getItem('grainline:LaunchNumber'));
      await first.bringToFront();
      const played = await move(first, 2, 3.0);
      // The first tab is hidden (it saves) and closed; then the second, shown, is closed.
      await second.bringToFront();
      await first.waitForFunction(() => document.hidden);
      await first.close();
      await second.close();
      const { board } = await resumed(context, prepare);
      sameGame(board, played);
      assert.deepStrictEqual(tabs.map((t) => t.writer), [true, false]);
      assert.match(tabs[1].otherTab, /open in another tab/);
      assert.ok(card > 0, 'the card is shown');
      assert.ok(counted > launches);
      assert.strictEqual(storedAfter, stored);
    } finally {
      await context.close();
    }
  });
}

test('Play here in a second tab takes the game over from the first, which then writes nothing', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const first = await open(context, PLAY);
    const played = await move(first, 0, 1.5);
    const second = await open(context, GAME);
    await Promise.all([second.waitForNavigation({ waitUntil: 'load' }), second.click('#grainline-other-tab button')]);
    await second.waitForFunction(() => window.grainline.started && window.grainline.frames > 30, { timeout: 30000 });
    assert.strictEqual((await storage(second)).writer, true);
    assert.strictEqual(await second.$('#grainline-other-tab'), null);
    const given = await storage(first);
    assert.strictEqual(given.writer, false);
    assert.match(given.otherTab, /now open in another tab/);
    await tapPlay(second);
    sameGame(await settled(second), played);
    const later = await move(second, 1, 3.0);
    // The first tab, still showing the older game, goes after the second: nothing of it is kept.
    await second.close();
    await first.close();
    const { board } = await resumed(context);
    sameGame(board, later);
  } finally {
    await context.close();
  }
});

// IndexedDB taken away before the page's scripts run, or refusing every write.
const BROKEN_STORES = [
  { name: 'has no IndexedDB', idb: 'missing',
    prepare: () => Object.defineProperty(window, 'indexedDB', { get: () => undefined, configurable: true }) },
  { name: 'has an IndexedDB that refuses every write', idb: 'failing',
    prepare: () => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('the disk is full', 'QuotaExceededError'); };
    } },
];
for (const broken of BROKEN_STORES) {
  test('a browser that ' + broken.name + ' keeps the game in localStorage and says so once', { skip }, async () => {
    const context = await served.browser.createBrowserContext();
    try {
      const page = await open(context, PLAY, broken.prepare);
      await move(page, 0, 1.5);
      await home(page);
      await tapPlay(page);
      const played = await move(page, 1, 2.6);
      await home(page);
      const seen = await storage(page);
      const shown = await page.evaluate(() => {
        const box = document.getElementById('grainline-notice');
        return box && { text: box.textContent, visible: !box.hidden };
      });
      await crash(page);
      const { board } = await resumed(context, broken.prepare);
      sameGame(board, played);
      assert.strictEqual(seen.idb, broken.idb);
      assert.strictEqual(seen.notices.length, 1, JSON.stringify(seen.notices));
      assert.match(seen.notices[0], /IndexedDB/);
      assert.match(seen.notices[0], /local storage instead/);
      assert.ok(shown && shown.visible && shown.text === seen.notices[0], JSON.stringify(shown));
    } finally {
      await context.close();
    }
  });
}

test('a damaged copy in localStorage leaves the saved game alone', { skip }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    // The rest of the forms a copy can be damaged in are in save-copies.test.js.
    const DAMAGED = ['{}', '{"seq": "9", "text": null}'];
    for (const [n, damaged] of DAMAGED.entries()) {
      const page = await open(context, PLAY);
      const played = await move(page, n % 3, 0.6 + n * 0.8);
      await home(page);
      await page.waitForFunction(() => !window.grainline.storage || !window.grainline.storage().copying, { polling: 100 });
      await sleep(300);  // the game is in IndexedDB
      await page.close();
      // Written from another page of the site, as a stray script or an earlier version might.
      const stray = await context.newPage();
      await stray.goto(served.base + 'not-a-page', { waitUntil: 'load' });
      await stray.evaluate((text) => {
        localStorage.setItem('grainline-save:gamedata.json', text);
        localStorage.setItem('grainline-pending:gamedata.json', text);
      }, damaged);
      await stray.close();
      const { page: next, board } = await resumed(context);
      assert.ok(grains(board) > 0, damaged + ': the saved game is gone');
      sameGame(board, played);
      await next.close();
    }
  } finally {
    await context.close();
  }
});
