// The screens a player meets, on a phone-sized page (412 × 915 at a pixel ratio of 2.625, a common
// 20:9 phone): the menu, play on a saved board, the review prompt over the menu and the milestone
// and colour-unlock screens one clear opens together. The game shows its own 9:16 frame whole on the
// page, the letterbox around it; the pictures are kept in build-web/screenshots/ to be looked at.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const kit = require('./page-kit.js');
const { PLAYING, dump } = kit;

const { site, shots, skip } = kit.builtSite();

const PHONE_20_9 = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: false };

const served = kit.servedSite(site, skip, () => fs.mkdirSync(shots, { recursive: true }));

// A saved game of `score` points with rows 0 to 29 in stripes of three colours that clear nothing.
function savedGame(score) {
  const cells = [];
  for (let r = 0; r < 30; ++r)
    for (let c = 0; c < 85; ++c) cells.push({ row: r, col: c, state: 'Occupied', colorNum: (Math.floor(c / 12) + Math.floor(r / 6)) % 3 });
  return JSON.stringify({ score, playerLife: 2, fourthColorUnlocked: false, fifthColorUnlocked: false, sixthColorUnlocked: false,
                          seventhColorUnlocked: false, nextScoreTargetG: 25000, cells });
}

// A fresh profile's page at the phone's size, running `script` (served beside the page), with a
// saved game put where the page keeps its copy when `save` is given.
async function screen(name, script, save) {
  const context = await served.browser.createBrowserContext();
  try {
    const file = 'test-screen-' + name + '.jsonl';
    fs.writeFileSync(path.join(site, file), script);
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE_20_9, userAgent: await served.browser.userAgent() });
    if (save) {
      await page.evaluateOnNewDocument((text) => {
        if (!localStorage.getItem('grainline-save:gamedata.json'))
          localStorage.setItem('grainline-save:gamedata.json', JSON.stringify({ seq: 1, text }));
      }, save);
    }
    await page.goto(served.base + 'index.html?seed=5&script=' + file, { waitUntil: 'load' });
    await page.waitForFunction(() => window.grainline && window.grainline.scriptDone && window.grainline.frames > 0,
                               { timeout: 30000 });
    assert.strictEqual(await page.evaluate(() => window.grainline.error), null);
    await page.screenshot({ path: path.join(shots, 'phone-' + name + '.png') });
    return { page, context, d: await dump(page) };
  } catch (e) {
    await context.close();
    throw e;
  }
}

test('on a 20:9 phone page the menu, play, the review prompt and the milestone screens show whole', { skip }, async () => {
  const cases = [
    { name: 'menu', script: '{"frames": 40}\n' },
    { name: 'play', script: PLAYING + '{"frames": 30}\n', save: savedGame(12000) },
    { name: 'review-over-menu', script: '{"pref": {"key": "LaunchNumber", "int": 6}}\n{"frames": 40}\n' },
    { name: 'milestones-together', script: PLAYING + '{"frames": 30}\n', save: savedGame(52000) },
  ];
  for (const c of cases) {
    const { page, context, d } = await screen(c.name, c.script, c.save);
    try {
      if (c.name === 'review-over-menu') {
        // The prompt is the screen on top: its Later answers a finger; PLAY under it does not.
        assert.ok(await page.evaluate(() => window.grainline.buttonPlace('LaterButton')), 'the prompt is up');
        assert.strictEqual(d.active.InGameReviewScreen, true);
      }
      if (c.name === 'play') assert.ok(kit.grains(d) > 0, 'the saved board came back');
      if (c.name === 'milestones-together') {
        assert.strictEqual(d.fields.milestoneScreenOn, true, 'a milestone screen is up');
        assert.strictEqual(d.fields.BlockControlsFlag, true);
      }
    } finally {
      await context.close();
    }
  }
});
