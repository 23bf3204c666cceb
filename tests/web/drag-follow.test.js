// A drag drawn at the display's rate on a phone page (412 × 915 at a pixel ratio of 2.625): a frame
// the page draws between two engine frames shows the dragged shape, its preview and the marker
// just as the next engine frame does for the same finger (the held picture and the preview swapped
// there too when the finger crossed the board's edge), and under a drag the engine frames keep
// their clock. The comparisons are of the canvas's own pixels.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const kit = require('./page-kit.js');

const { site, skip } = kit.builtSite();
const served = kit.servedSite(site, skip);

const PHONE_20_9 = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: false };
const SCRIPT = 'test-drag-follow.jsonl';

async function openPhone(context, query) {
  fs.writeFileSync(path.join(site, SCRIPT), kit.PLAYING);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.emulate({ viewport: PHONE_20_9, userAgent: await served.browser.userAgent() });
  await page.goto(served.base + 'index.html?seed=5&script=' + SCRIPT + (query || ''), { waitUntil: 'load' });
  await page.waitForFunction(() => window.grainline && window.grainline.scriptDone && window.grainline.frames > 0, { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => window.grainline.error), null);
  assert.deepStrictEqual(problems, []);
  // A finger of the page's own: touch events dispatched on the canvas from animation frames, so a
  // move can land just after an engine frame, or on every display frame as a phone's finger does.
  // The helper's frames run after the page's own in each display frame (it asked first).
  await page.evaluate(() => {
    const g = window.grainline;
    const canvas = document.getElementById('screen');
    const display = () => new Promise((r) => requestAnimationFrame(r));
    const touch = (type, world) => {
      const [x, y] = g.worldToClient(world[0], world[1]);
      const t = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y });
      const held = type === 'touchend' ? [] : [t];
      canvas.dispatchEvent(new TouchEvent(type, { changedTouches: [t], touches: held, targetTouches: held, cancelable: true, bubbles: true }));
    };
    const steps = async (n) => {
      for (let seen = g.frames; g.frames < seen + n;) await display();
    };
    const canvasPixels = async () => (await g.readCanvas()).data;
    // How many pixels of two readings differ by more than a shade in some channel.
    const differing = (a, b) => {
      let n = 0;
      for (let i = 0; i < a.length; i += 4)
        if (Math.abs(a[i] - b[i]) > 8 || Math.abs(a[i + 1] - b[i + 1]) > 8 || Math.abs(a[i + 2] - b[i + 2]) > 8) ++n;
      return n;
    };
    window.finger = {
      async down(world) { touch('touchstart', world); await steps(3); },
      async up(world) { touch('touchend', world); await steps(3); },
      // The finger at `from` for a few engine frames, then moved to `to` right after one: the frame
      // drawn before the next engine frame against the one that engine frame leaves. Tried again
      // when the display frame after the move was itself an engine frame.
      async probe(from, to) {
        for (let attempt = 0; attempt < 10; ++attempt) {
          touch('touchmove', from);
          await steps(3);
          const before = await canvasPixels();
          await steps(1);
          const frames = g.frames, between = g.drawnBetweenFrames;
          touch('touchmove', to);
          await display();
          if (g.frames !== frames) continue;
          const drewBetween = g.drawnBetweenFrames > between;
          const shown = await canvasPixels();
          await steps(2);
          const after = await canvasPixels();
          return { drewBetween, moved: differing(before, after), betweenVsAfter: differing(shown, after), betweenVsBefore: differing(shown, before) };
        }
        return null;
      },
      // The finger swept across the board on every display frame for `ms`: how many display,
      // engine and drawn frames there were, and the longest time from one engine frame to the next.
      async sweep(ms, y) {
        const t0 = performance.now();
        const f0 = g.frames, d0 = g.drawnFrames, b0 = g.drawnBetweenFrames;
        let displayFrames = 0, lastStep = null, longest = 0, seen = g.frames;
        while (performance.now() - t0 < ms) {
          const t = (performance.now() - t0) / ms;
          touch('touchmove', [0.6 + 3.0 * (1 - Math.cos(2 * Math.PI * 2 * t)) / 2, y]);
          const now = await display();
          ++displayFrames;
          if (g.frames !== seen) {
            if (lastStep !== null) longest = Math.max(longest, now - lastStep);
            lastStep = now;
            seen = g.frames;
          }
        }
        return { seconds: (performance.now() - t0) / 1000, displayFrames, frames: g.frames - f0, drawn: g.drawnFrames - d0,
                 between: g.drawnBetweenFrames - b0, longestStepGapMs: longest };
      },
    };
  });
  return page;
}

const HOLDER = [2.105, -0.775];  // the middle holder's centre, world units
const OVER = (x) => [x, 3.6];     // over the board, above the sand
const BELOW = (x) => [x, -0.55];  // under the board's edge, out of the middle holder's square

test('a frame drawn between engine frames shows the drag as the next engine frame does', { skip, timeout: 120000 }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    const page = await openPhone(context);
    await page.evaluate((h) => window.finger.down(h), HOLDER);
    const cases = [
      ['the preview and the marker over the board', OVER(1.0), OVER(3.0)],
      ['the held picture under the board', BELOW(1.0), BELOW(3.2)],
      ['the preview swapped for the picture as the finger leaves the board', OVER(2.5), BELOW(3.2)],
      ['the picture swapped for the preview as the finger comes onto the board', BELOW(3.2), OVER(1.2)],
      ['the picture back in its own square', OVER(2.5), HOLDER],
    ];
    for (const [name, from, to] of cases) {
      const r = await page.evaluate((a, b) => window.finger.probe(a, b), from, to);
      assert.ok(r, name + ': no display frame came between two engine frames');
      assert.ok(r.moved > 200, name + ': the drag changed too little to see (' + r.moved + ' pixels)');
      assert.ok(r.drewBetween, name + ': nothing drawn between the engine frames');
      // The frame between shows what the next engine frame does (a grain of the preview is about
      // a hundred pixels), not what the last one did.
      assert.ok(r.betweenVsAfter <= 64, name + ': ' + JSON.stringify(r));
      assert.ok(r.betweenVsBefore >= 0.9 * r.moved, name + ': ' + JSON.stringify(r));
    }
    await page.evaluate((h) => window.finger.up(h), HOLDER);
    await page.close();
  } finally {
    await context.close();
  }
});

test('under a drag every display frame is drawn and no engine frame comes late', { skip, timeout: 120000 }, async () => {
  const context = await served.browser.createBrowserContext();
  const lines = [];
  try {
    const page = await openPhone(context);
    const period = 1000 / 30;
    // A finger moved through DevTools, as the other browser tests drag, and one that moves on
    // every display frame, as a phone's does.
    const [sx, sy] = await page.evaluate((p) => window.grainline.worldToClient(p[0], p[1]), HOLDER);
    await page.touchscreen.touchStart(sx, sy);
    const watched = page.evaluate(async (ms) => {
      const g = window.grainline;
      const t0 = performance.now();
      let last = null, longest = 0, seen = g.frames;
      while (performance.now() - t0 < ms) {
        const now = await new Promise((r) => requestAnimationFrame(r));
        if (g.frames === seen) continue;
        if (last !== null) longest = Math.max(longest, now - last);
        last = now;
        seen = g.frames;
      }
      return longest;
    }, 3000);
    for (let i = 0; i < 60; ++i) {
      const [x, y] = await page.evaluate((p) => window.grainline.worldToClient(p[0], p[1]), OVER(0.6 + 3.0 * (Math.sin(i / 6) + 1) / 2));
      await page.touchscreen.touchMove(x, y);
      await new Promise((r) => setTimeout(r, 16));
    }
    const devtoolsLongest = await watched;
    await page.touchscreen.touchMove(sx, sy);
    await page.touchscreen.touchEnd();
    lines.push('a finger through DevTools: the longest time between engine frames ' + devtoolsLongest.toFixed(1) + ' ms');
    assert.ok(devtoolsLongest < 3 * period, 'an engine frame came ' + devtoolsLongest.toFixed(1) + ' ms after the one before');

    await page.evaluate((h) => window.finger.down(h), HOLDER);
    const s = await page.evaluate((y) => window.finger.sweep(3000, y), OVER(0)[1]);
    await page.evaluate((h) => window.finger.up(h), HOLDER);
    lines.push('a finger on every display frame, ' + s.seconds.toFixed(1) + ' s: ' + (s.displayFrames / s.seconds).toFixed(1) + ' display frames, ' +
               (s.frames / s.seconds).toFixed(1) + ' engine frames and ' + (s.drawn / s.seconds).toFixed(1) + ' drawn frames a second (' +
               s.between + ' between engine frames); the longest time between engine frames ' + s.longestStepGapMs.toFixed(1) + ' ms');
    assert.ok(s.longestStepGapMs < 3 * period, 'an engine frame came ' + s.longestStepGapMs.toFixed(1) + ' ms after the one before');
    // Each display frame shows the finger's newest point: between the engine frames too.
    assert.ok(s.drawn >= 0.9 * s.displayFrames, JSON.stringify(s));
    await page.close();
  } finally {
    await context.close();
    if (lines.length) console.log(lines.map((l) => '# drag follow: ' + l).join('\n'));
  }
});
