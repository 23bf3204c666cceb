// A frame drawn in part (only inside the boxes where it differs from the frame before) leaves the
// canvas exactly as drawing the whole frame does: a shape swept over a full board, its drop column
// and preview moving with it each frame, then the canvas compared with a whole repaint of the same
// frame, pixel for pixel.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const kit = require('./page-kit.js');
const { PLAYING } = kit;

const { site, skip } = kit.builtSite();
const served = kit.servedSite(site, skip);

// Rows 0 to 39 full, in stripes of three colours six columns wide.
function savedBoard() {
  const cells = [];
  for (let r = 0; r < 40; ++r)
    for (let c = 0; c < 85; ++c) cells.push({ row: r, col: c, state: 'Occupied', colorNum: Math.floor(c / 6) % 3 });
  return JSON.stringify({ score: 1200, playerLife: 2, fourthColorUnlocked: false, fifthColorUnlocked: false, sixthColorUnlocked: false,
                          seventhColorUnlocked: false, nextScoreTargetG: 25000, cells });
}

test('a shape swept over the board, drawn in part each frame, leaves the canvas as a whole repaint draws it', { skip, timeout: 120000 }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: false },
                         userAgent: await served.browser.userAgent() });
    await page.evaluateOnNewDocument((text) => {
      localStorage.setItem('grainline-save:gamedata.json', JSON.stringify({ seq: 1, text }));
    }, savedBoard());
    fs.writeFileSync(path.join(site, 'test-part-frames.jsonl'), PLAYING + '{"frames": 30}\n');
    await page.goto(served.base + 'index.html?seed=5&script=test-part-frames.jsonl', { waitUntil: 'load' });
    await page.waitForFunction(() => window.grainline && window.grainline.scriptDone && window.grainline.frames > 0, { timeout: 30000 });
    const [sx, sy] = await page.evaluate(() => window.grainline.worldToClient(2.105, -0.775));
    const [ax, ay] = await page.evaluate(() => window.grainline.worldToClient(0.6, 3.6));
    const [bx] = await page.evaluate(() => window.grainline.worldToClient(3.6, 3.6));
    const result = await page.evaluate(async (sx, sy, ax, ay, bx) => {
      const g = window.grainline;
      const target = document.getElementById('screen');
      const touch = (x, y) => new Touch({ identifier: 3, target, clientX: x, clientY: y });
      const fire = (type, t) => target.dispatchEvent(new TouchEvent(type, { touches: [t], targetTouches: [t], changedTouches: [t], cancelable: true, bubbles: true }));
      const frames = (n) => new Promise((resolve) => {
        const until = g.frames + n;
        const wait = () => (g.frames >= until ? resolve() : setTimeout(wait, 5));
        wait();
      });
      fire('touchstart', touch(sx, sy));
      let width = 0;
      const read = async () => {
        const shown = await g.readCanvas();
        width = shown.width;
        return shown.data;
      };
      const part0 = g.partFrames;
      // Up onto the board, then sideways one way and back, a frame at a time. Once the sweep is
      // far enough, the canvas as the part frames left it is read just after one, and the same
      // frame is drawn whole (a resize, at a display frame that runs no game frame) and read again.
      let compared = null;
      for (let i = 1; i <= 80 && !compared; ++i) {
        const x = i <= 10 ? sx + (ax - sx) * i / 10 : i <= 30 ? ax + (bx - ax) * (i - 10) / 20 : bx - (bx - ax) * ((i - 30) % 25) / 25;
        fire('touchmove', touch(x, i <= 10 ? sy + (ay - sy) * i / 10 : ay));
        const before = g.partFrames;
        await frames(1);
        if (i < 40 || g.partFrames !== before + 1) continue;
        const frame = g.frames, drawn = g.drawnFrames;
        const inParts = await read();
        window.dispatchEvent(new Event('resize'));
        await new Promise((resolve) => { const wait = () => (g.drawnFrames > drawn ? resolve() : setTimeout(wait, 1)); wait(); });
        if (g.frames !== frame) continue;  // a game frame came first: another try
        const whole = await read();
        let differ = 0, first = null;
        for (let k = 0; k < whole.length; k += 4)
          if (whole[k] !== inParts[k] || whole[k + 1] !== inParts[k + 1] || whole[k + 2] !== inParts[k + 2]) {
            if (first === null) first = [(k / 4) % width, Math.floor(k / 4 / width)];
            ++differ;
          }
        compared = { differ, first };
      }
      const parts = g.partFrames - part0;
      fire('touchend', touch(ax, ay));
      return { parts, compared };
    }, sx, sy, ax, ay, bx);
    assert.ok(result.parts >= 30, 'the sweep was drawn in part (' + result.parts + ' frames)');
    assert.ok(result.compared, 'no display frame between game frames to draw the frame whole in');
    assert.deepStrictEqual(result.compared, { differ: 0, first: null });
  } finally {
    await context.close();
  }
});
