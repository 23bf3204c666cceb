// Replays in the browser: a game played in the page is recorded and offered as a download, "Watch
// best game" plays it back in the page behind its bar, a replay opened from a file plays too, and
// one recorded by another version is refused with both versions named.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const kit = require('./page-kit.js');
const { dump, untilIdle } = kit;

const { site, shots, skip } = kit.builtSite();
const served = kit.servedSite(site, skip, () => fs.mkdirSync(shots, { recursive: true }));
const press = (page, handler) => page.evaluate((h) => window.grainline.press(h), handler);
const label = async (page, name) => (await dump(page)).labels[name];

test('a game played in the page is offered as a download and watched again behind the bar', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-game-over.jsonl'), fs.readFileSync(path.join(__dirname, 'game-over.jsonl')));
  const context = await served.browser.createBrowserContext();
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'grainline-downloads-'));
  try {
    const page = await kit.openPage(context, served.base + 'index.html?seed=5&script=test-game-over.jsonl&record=1');
    assert.strictEqual((await dump(page)).active.GameOverScreen, true);
    await page.waitForFunction(() => !document.getElementById('replay-tools').hidden, { timeout: 5000 });
    const best = await page.evaluate(() => window.grainline.bestReplay());
    assert.ok(best, 'the game was recorded');
    assert.match(best.name, /^game-\d{8}-\d{6}\.jsonl$/);
    assert.match(best.text.split('\n')[0], /^\{"replay":\{"version":"[^"]+","seed":"5"/);

    const cdp = await page.createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.waitForFunction(() => !document.getElementById('replay-download').disabled, { timeout: 5000 });
    await page.click('#replay-download');
    const file = path.join(downloads, 'grainline-' + best.name);
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 100));
    // The page plays on meanwhile: the download holds the recording as it stood then, a little further.
    assert.ok(fs.readFileSync(file, 'utf8').startsWith(best.text), 'the download is the recording');

    const before = await page.evaluate(() => window.grainline.prefs());
    // What the page's storage holds, whatever the game's store has in memory. The player has played
    // on since the best game (another count of games stands there now): watching it must not put
    // that game's values back.
    const stored = () => page.evaluate(() => Object.fromEntries(Object.keys(localStorage)
      .filter((k) => k.startsWith('grainline:')).sort().map((k) => [k, localStorage.getItem(k)])));
    await page.evaluate(() => localStorage.setItem('grainline:StatsGamesPlayed', 'i:41'));
    const storedBefore = await stored();
    assert.strictEqual(await press(page, 'WatchBestGame'), '');
    await untilIdle(page, 5);
    let d = await dump(page);
    assert.strictEqual(d.active.PlaybackScreen, true);
    assert.strictEqual(d.active.PlaybackControls, true);
    // The page's tools give way to the bar.
    await page.waitForFunction(() => document.getElementById('replay-tools').hidden, { timeout: 3000 });
    await page.waitForFunction(() => /^Best game/.test(JSON.parse(window.grainline.dump()).labels.PlaybackStatusTxt),
                               { timeout: 20000 });
    await untilIdle(page, 20);
    await page.screenshot({ path: path.join(shots, 'phone-playback.png') });
    assert.strictEqual(await press(page, 'TogglePlaybackPause'), '');
    assert.strictEqual(await label(page, 'PlaybackPauseBtnLabel'), 'Play');
    assert.strictEqual(await press(page, 'TogglePlaybackPause'), '');
    assert.strictEqual(await press(page, 'PlaybackFaster'), '');
    assert.strictEqual(await press(page, 'PlaybackFaster'), '');
    assert.strictEqual(await label(page, 'PlaybackFasterBtnLabel'), '4\u00d7');
    await page.waitForFunction(() => /^The end/.test(JSON.parse(window.grainline.dump()).labels.PlaybackStatusTxt),
                               { timeout: 60000 });
    assert.strictEqual(await press(page, 'LeavePlayback'), '');
    await untilIdle(page, 5);
    d = await dump(page);
    assert.strictEqual(d.active.PlaybackScreen, false);
    assert.strictEqual(d.active.GameOverScreen, true, 'back on the game-over screen it was opened from');
    assert.deepStrictEqual(await page.evaluate(() => window.grainline.prefs()), before, 'watching changed no preference');
    assert.deepStrictEqual(await stored(), storedBefore, "watching wrote nothing into the page's storage");

    // The downloaded file opened again plays whole; another version's is refused, naming both.
    assert.strictEqual(await page.evaluate((t) => window.grainline.watchReplay(t), best.text), '');
    await untilIdle(page, 5);
    assert.match(await label(page, 'PlaybackStatusTxt'), /^Replay/);
    assert.strictEqual(await press(page, 'LeavePlayback'), '');
    const old = best.text.replace(/"version":"[^"]+"/, '"version":"0.0-old"');
    const why = await page.evaluate((t) => window.grainline.watchReplay(t), old);
    assert.match(why, /Grainline 0\.0-old/);
    assert.match(why, /this is Grainline \d/);
    assert.match(await label(page, 'PlaybackStatusTxt'), /Grainline 0\.0-old/);
    assert.strictEqual(await press(page, 'LeavePlayback'), '');
    await page.close();
  } finally {
    await context.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});
