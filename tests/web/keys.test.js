// The keyboard on the page: Tab walks the game's buttons with a ring and then leaves for the page's
// own controls, Enter presses the button with the ring, and the playing keys play the board.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const kit = require('./page-kit.js');
const { dump, untilIdle } = kit;

const { site, shots, skip } = kit.builtSite();
const served = kit.servedSite(site, skip, () => fs.mkdirSync(shots, { recursive: true }));

const MENU = '{"pref": {"key": "TutorialPassed", "int": 1}}\n{"pref": {"key": "TutorialSeen", "int": 1}}\n{"frames": 60}\n';

test('Tab walks the menu, leaves for the page and comes back; Enter plays; the keys play the board', { skip }, async () => {
  fs.writeFileSync(path.join(site, 'test-keys.jsonl'), MENU);
  const context = await served.browser.createBrowserContext();
  try {
    const page = await kit.openPage(context, served.base + 'index.html?seed=3&script=test-keys.jsonl');
    await untilIdle(page, 5);
    const focus = () => page.evaluate(() => window.grainline.keyFocus());
    const onCanvas = () => page.evaluate(() => document.activeElement === document.getElementById('screen'));
    assert.strictEqual(await focus(), '', 'no ring before a key');

    const order = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Tab');
      order.push(await focus());
    }
    assert.deepStrictEqual(order, ['PlayButtonPressed', 'OpenStats', 'WatchBestGame']);
    assert.ok(await onCanvas());
    await untilIdle(page, 3);
    await page.screenshot({ path: path.join(shots, 'keys-menu-focus.png') });

    // Past the last button the browser takes Tab on (to the page's own buttons), and no ring shows.
    await page.keyboard.press('Tab');
    assert.strictEqual(await focus(), '');
    assert.strictEqual(await onCanvas(), false);
    // Shift+Tab comes back in on the last button.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.ok(await onCanvas(), 'back on the game');
    assert.strictEqual(await focus(), 'WatchBestGame');

    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.strictEqual(await focus(), 'PlayButtonPressed');
    await page.keyboard.press('Enter');
    await untilIdle(page, 40);
    assert.strictEqual((await dump(page)).active.MainMenuCanvas, false, 'Enter pressed Play');
    assert.strictEqual(await focus(), '', 'the board takes the keys');

    const before = kit.grains(await dump(page));
    await page.keyboard.press('Digit2');
    await untilIdle(page, 3);
    await page.keyboard.press('ArrowRight');
    await untilIdle(page, 2);
    await page.keyboard.press('Space');
    await untilIdle(page, 120);
    assert.ok(kit.grains(await dump(page)) > before, 'the keys dropped a shape');
  } finally {
    await context.close();
  }
});
